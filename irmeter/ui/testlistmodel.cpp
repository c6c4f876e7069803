/*
 * Shows insulation tests as a read-only table, newest first. setTests rebuilds every row at once,
 * pairing each test with its Assessment for the given asset, so a new asset needs another setTests
 * call to be reassessed. data formats each column through ReportTexts and colours only the verdict
 * cell; rows and headers are flat, with no child items.
 */
#include "testlistmodel.h"

#include "reporttexts.h"

#include <QBrush>
#include <QColor>

void TestListModel::setTests(const QList<InsulationTest> &tests, const AssetInfo &asset)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(tests.size());
    // The tests arrive oldest first; walking them backwards puts the newest in row 0.
    for (auto it = tests.crbegin(); it != tests.crend(); ++it)
        m_rows.append({*it, Assessment::of(*it, asset)});
    endResetModel();
}

const InsulationTest &TestListModel::test(int row) const
{
    // at() expects a row inside the list; callers pass rows taken from the view.
    return m_rows.at(row).test;
}

int TestListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent means a child level, which has no rows.
    return parent.isValid() ? 0 : m_rows.size();
}

int TestListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TestListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty value rather than an out-of-range read.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    const InsulationTest &t = row.test;
    const Assessment &a = row.assessment;
    // Only Fail (red) and Pass (green) are coloured; any other outcome keeps the view's default
    // text colour.
    if (role == Qt::ForegroundRole && index.column() == Verdict) {
        if (a.verdict == Assessment::Outcome::Fail)
            return QBrush(QColor(190, 20, 20));
        if (a.verdict == Assessment::Outcome::Pass)
            return QBrush(QColor(20, 120, 40));
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case Start:
        return t.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Mode:
        // Tests taken from the meter's memory are marked as such.
        return t.source == InsulationTest::Source::Stored
                   ? tr("%1 (memory)").arg(ReportTexts::mode(t.mode))
                   : ReportTexts::mode(t.mode);
    case Voltage:
        return QStringLiteral("%1 V").arg(t.setVoltage);
    case Duration:
        return ReportTexts::duration(t.durationSeconds);
    case FinalResistance:
        return ReportTexts::resistance(t.finalResistance);
    case Dar:
        return ReportTexts::ratioChecked(a.testerDar, a.dar, a.darDisagrees);
    case Pi:
        return ReportTexts::ratioChecked(a.testerPi, a.pi, a.piDisagrees);
    case Verdict:
        return Assessment::outcomeText(a.verdict);
    default:
        break;
    }
    return QVariant();
}

QVariant TestListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Start:
        return tr("Start");
    case Mode:
        return tr("Mode");
    case Voltage:
        return tr("Voltage");
    case Duration:
        return tr("Duration");
    case FinalResistance:
        return tr("Final resistance");
    case Dar:
        return tr("DAR");
    case Pi:
        return tr("PI");
    case Verdict:
        return tr("Assessment");
    default:
        break;
    }
    return QVariant();
}
