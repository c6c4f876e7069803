#ifndef ASSETDIALOG_H
#define ASSETDIALOG_H

#include "assetinfo.h"

#include <QDialog>

class AssetStore;
class QComboBox;
class QLineEdit;

// Asks for the fields of the tested asset. Choosing or typing an asset ID
// the store knows fills in the fields remembered for it. Numbers left empty
// are "not given". GUI thread.
class AssetDialog : public QDialog
{
    Q_OBJECT
public:
    AssetDialog(const AssetStore &store, const AssetInfo &initial, QWidget *parent = nullptr);

    [[nodiscard]] AssetInfo asset() const;
    void setAsset(const AssetInfo &asset);

private:
    void idChanged(const QString &id);

    const AssetStore &m_store;
    QComboBox *m_id;
    QLineEdit *m_description;
    QLineEdit *m_location;
    QLineEdit *m_operator;
    QLineEdit *m_ambient;
    QLineEdit *m_humidity;
    QLineEdit *m_winding;
    QComboBox *m_type;
    QComboBox *m_class;
    QLineEdit *m_kilovolts;
    QLineEdit *m_minimum;
};

#endif // ASSETDIALOG_H
