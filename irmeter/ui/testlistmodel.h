#ifndef TESTLISTMODEL_H
#define TESTLISTMODEL_H

#include "assessment.h"
#include "assetinfo.h"
#include "insulationtest.h"

#include <QAbstractTableModel>
#include <QList>

// The recognised tests as a table, newest first, each assessed for the
// asset in force. GUI thread.
class TestListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Start, Mode, Voltage, Duration, FinalResistance, Dar, Pi, Verdict, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the list (tests oldest first, as the recogniser keeps them).
    void setTests(const QList<InsulationTest> &tests, const AssetInfo &asset);
    // The test shown in `row`.
    [[nodiscard]] const InsulationTest &test(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        InsulationTest test;
        Assessment assessment;
    };
    QList<Row> m_rows;
};

#endif // TESTLISTMODEL_H
