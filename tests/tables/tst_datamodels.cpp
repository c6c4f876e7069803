/*
 * Qt Test cases that check how the per-mode table models of a ModelSet turn meter records into
 * cells, headers, signals and panel texts, and how ReadingFields formats timestamps. Helpers in
 * the anonymous namespace build one filled record per measurement mode, all with the same
 * timestamp, so each data-driven case can pair a record with a live or stored model and an
 * expected value. Most slots build their own ModelSet so that row numbers start at 1, while the
 * member set m_set is shared and must be left empty. Stored models are checked against live ones
 * and match them except for "-" in the date and set-time columns. Translation is checked by
 * installing a marking translator only while a set is being built.
 */
#include "datamodel.h"
#include "modelset.h"
#include "readingfields.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <limits>

using RecordPtr = QSharedPointer<DMMData>;

namespace {

// Ohm sign built from the Greek capital omega code point. The units below prefix it with G or M so
// that expected texts match the unit strings put into records.
const QString Ohm = QString(QChar(0x03A9));
const QString GOhm = QStringLiteral("G") + Ohm;
const QString MOhm = QStringLiteral("M") + Ohm;
// Micro prefix is the Greek small mu code point followed by F, which matches the capacitance unit
// stored in CAP records.
const QString MicroF = QString(QChar(0x03BC)) + QStringLiteral("F");
// Single timestamp that make() gives every record, so live Date/Time cells have one known text in
// the form yyyy-MM-dd HH:mm:ss.
const QDateTime Stamp(QDate(2024, 3, 5), QTime(14, 7, 9));

// Builds a value field from its shown text, numeric value and unit. Cells join text and unit with
// one space, so an empty unit leaves a trailing space, as in "2.35 ".
ValueBox box(const QString &text, double value, const QString &unit)
{
    ValueBox b;
    b.text = text;
    b.value = value;
    b.unit = unit;
    return b;
}

// Integer field whose text is the decimal form of its value, so 500 with unit V shows as "500 V".
ValueBoxInt ibox(int value, const QString &unit)
{
    ValueBoxInt b;
    b.value = value;
    b.text = QString::number(value);
    b.unit = unit;
    return b;
}

// Allocates a default record of type T owned by a shared pointer and stamps it with Stamp. Every
// record helper below starts from here.
template <typename T> QSharedPointer<T> make()
{
    QSharedPointer<T> r(new T);
    r->dateTime = Stamp;
    return r;
}

// Fills current and the set and output voltages, the fields shared by IR, Time, PI, DAR and COMP
// records. With these values each of those modes shows "1.50 uA", "500 V" and "498 V".
void fillInsulation(DMMDataIR &r)
{
    r.current = box(QStringLiteral("1.50"), 1.5, QStringLiteral("uA"));
    r.vset = ibox(500, QStringLiteral("V"));
    r.vout = ibox(498, QStringLiteral("V"));
}

// IR record whose resistance shows as ">1000" plus unit when overRange is set. testTime packs two
// values into its bytes: 0x0A05 shows as "10:05" (high byte 10, then low byte 5), and 0 shows as
// "00:00".
RecordPtr irRecord(bool overRange, quint16 testTime = 0x0A05)
{
    auto r = make<DMMDataIR>();
    fillInsulation(*r);
    r->res = box(QStringLiteral("1000"), 1000, GOhm);
    r->overRange = overRange;
    r->dar = box(QStringLiteral("2.35"), 2.35, QString());
    r->pi = box(QStringLiteral("1.20"), 1.2, QString());
    r->testTime = testTime;
    return r;
}

RecordPtr timeRecord()
{
    auto r = make<DMMDataTime>();
    fillInsulation(*r);
    r->res = box(QStringLiteral("12.3"), 12.3, MOhm);
    // A NaN value makes the model show "-" instead of the text "7" and rewrite the record's
    // current to 0 and "-", as nanCurrentIsNormalisedInRecord checks.
    r->current =
        box(QStringLiteral("7"), std::numeric_limits<double>::quiet_NaN(), QStringLiteral("nA"));
    r->testTime = 0x0909; // not shown by Time records
    // Elapsed time 0x0130 shows as "01:48", because 0x01 is 1 and 0x30 is 48, each padded to two
    // digits. setTime 0x0200 shows as "02:00".
    r->elapsedTime = 0x0130;
    r->setTime = 0x0200;
    return r;
}

// Common content of PI and DAR records, which share the two-resistance layout. res2OverRange makes
// only the second resistance show ">9.99" with its unit. Elapsed 0x0A00 and set times 0x0100 and
// 0x0A00 show as "10:00", "01:00" and "10:00".
template <typename T> QSharedPointer<T> piDar()
{
    auto r = make<T>();
    fillInsulation(*r);
    r->res = box(QStringLiteral("5.67"), 5.67, GOhm);
    r->res2 = box(QStringLiteral("9.99"), 9.99, GOhm);
    r->res2OverRange = true;
    r->elapsedTime = 0x0A00;
    r->setTime = 0x0100;
    r->setTime2 = 0x0A00;
    return r;
}

RecordPtr piRecord()
{
    auto r = piDar<DMMDataPI>();
    // The ratio has no unit, so both its cell and the PI main value read "1.76 " with a trailing
    // space.
    r->piRatio = box(QStringLiteral("1.76"), 1.76, QString());
    return r;
}

RecordPtr darRecord()
{
    auto r = piDar<DMMDataDAR>();
    r->darRatio = box(QStringLiteral("1.33"), 1.33, QString());
    return r;
}

// COMP record with limit 100 and reading 250. The result byte selects the Result cell: 0 shows
// empty, 2 shows PASS, and the other tested values 1 and 7 show FAIL.
RecordPtr compRecord(quint8 result)
{
    auto r = make<DMMDataCOMP>();
    fillInsulation(*r);
    r->res = box(QStringLiteral("250"), 250, MOhm);
    r->compLimit = ibox(100, MOhm);
    r->compResult = result;
    return r;
}

// CAP record that is either over range, shown as ">9.99" with its unit, or under range with the
// text "LO", shown with no mark.
RecordPtr capRecord(bool overRange)
{
    auto r = make<DMMDataCAP>();
    r->cap = overRange ? box(QStringLiteral("9.99"), 9.99, MicroF)
                       : box(QStringLiteral("LO"), 0, MicroF);
    r->underRange = !overRange;
    r->overRange = overRange;
    r->vset = ibox(500, QStringLiteral("V"));
    return r;
}

// Overload sets the text to "OL" with AC coupling, which shows as "OL V" with no ">" mark.
// Otherwise the record holds a negative DC reading of -250 V.
RecordPtr voltRecord(bool overload)
{
    auto r = make<DMMDataVOLT>();
    r->volt = overload ? box(QStringLiteral("OL"), 0, QStringLiteral("V"))
                       : box(QStringLiteral("-250"), -250, QStringLiteral("V"));
    r->overload = overload;
    r->coupling = overload ? QStringLiteral("AC") : QStringLiteral("DC");
    return r;
}

RecordPtr resRecord()
{
    auto r = make<DMMDataRES>();
    r->res = box(QStringLiteral("19.9"), 19.9, Ohm);
    // Over range, so both the cell and the main value read ">19.9" followed by the ohm sign.
    r->overRange = true;
    return r;
}

// Returns a typical record for a mode index. Any value not matched by a case, dmRES included,
// yields the RES record. COMP gets result 0, so its Result cell is empty.
RecordPtr recordOfMode(int mode)
{
    switch (mode) {
    case DMMData::dmIR:
        return irRecord(false);
    case DMMData::dmTime:
        return timeRecord();
    case DMMData::dmPI:
        return piRecord();
    case DMMData::dmDAR:
        return darRecord();
    case DMMData::dmCOMP:
        return compRecord(0);
    case DMMData::dmCAP:
        return capRecord(false);
    case DMMData::dmVOLT:
        return voltRecord(false);
    default:
        return resRecord();
    }
}

// Prefixes every text of the window's context, so a title that went
// through another context (or none) stays visibly untranslated.
class MarkingTranslator : public QTranslator
{
public:
    // Returning an empty string for any other context leaves those texts to other installed
    // translators or to the source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "TemplateWindow") == 0)
            return QStringLiteral("T:") + QString::fromUtf8(source);
        return QString();
    }
    // Reports itself as non-empty because it loads no file but still answers translate().
    bool isEmpty() const override { return false; }
};

} // namespace

// Qt Test object whose private slots each run as one test function. A slot with a _data partner
// runs once per row added there.
class TestDataModels : public QObject
{
    Q_OBJECT
private slots:
    void isoTimeText_data();
    void isoTimeText();
    void cells_data();
    void cells();
    void invalidRequests_data();
    void invalidRequests();
    void nanCurrentIsNormalisedInRecord();
    void everyCellIsCentredAndReadOnly();
    void columnSets_data();
    void columnSets();
    void modelSetStructure();
    void titlesTranslateInWindowContext();
    void mainTitleAndValue_data();
    void mainTitleAndValue();
    void addDataAnnouncesSingleRow();
    void clearRemovesAllRowsAndReleasesRecords();
    void clearOnEmptyModelIsSilent();
    void getDataCopiesInOrder();
    void panelTexts();
    void recordOfOtherModeShowsCommonColumnsOnly();
    void storedDiffersFromLiveOnlyInDashColumns_data();
    void storedDiffersFromLiveOnlyInDashColumns();

private:
    // Set shared by the slots that do not build their own. nanCurrentIsNormalisedInRecord, the
    // only slot that adds rows to it, clears them again.
    ModelSet m_set;
};

// Each row says whether the stored or the live model of the record's mode is used, along with the
// record, the column read at row 0 and the expected DisplayRole value. An invalid expected
// QVariant marks a column past the last one.
void TestDataModels::cells_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<RecordPtr>("record");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");

    // The table form keeps each case on one line, and the loop below turns each case into a named
    // test row.
    struct Case
    {
        const char *name;
        bool stored;
        RecordPtr record;
        int column;
        QVariant expected;
    };
    // Stored cases expect "-" in the Date/Time column and in set-time columns, while their other
    // columns match the live text.
    const Case cases[] = {
        // Shared columns.
        {"IR row number", false, irRecord(true), 0, 1},
        {"IR date", false, irRecord(true), 1, QStringLiteral("2024-03-05 14:07:09")},
        {"IR mode", false, irRecord(true), 2, QStringLiteral("IR")},
        {"Time mode", false, timeRecord(), 2, QStringLiteral("Time")},
        {"RES mode", false, resRecord(), 2, QStringLiteral("RES")},
        {"stored IR mode", true, irRecord(true), 2, QStringLiteral("IR")},
        // IR
        {"IR res over range", false, irRecord(true), 3, QString(">1000 " + GOhm)},
        {"IR res in range", false, irRecord(false), 3, QString("1000 " + GOhm)},
        {"IR current", false, irRecord(true), 4, QStringLiteral("1.50 uA")},
        {"IR vset", false, irRecord(true), 5, QStringLiteral("500 V")},
        {"IR vout", false, irRecord(true), 6, QStringLiteral("498 V")},
        {"IR dar empty unit", false, irRecord(true), 7, QStringLiteral("2.35 ")},
        {"IR pi empty unit", false, irRecord(true), 8, QStringLiteral("1.20 ")},
        {"IR packed time", false, irRecord(true), 9, QStringLiteral("10:05")},
        {"IR zero time", false, irRecord(true, 0), 9, QStringLiteral("00:00")},
        {"IR past last column", false, irRecord(true), 10, QVariant()},
        {"stored IR date", true, irRecord(true), 1, QStringLiteral("-")},
        {"stored IR res", true, irRecord(true), 3, QString(">1000 " + GOhm)},
        {"stored IR time", true, irRecord(true), 9, QStringLiteral("10:05")},
        // Time
        {"Time res", false, timeRecord(), 3, QString("12.3 " + MOhm)},
        {"Time elapsed", false, timeRecord(), 4, QStringLiteral("01:48")},
        {"Time set", false, timeRecord(), 5, QStringLiteral("02:00")},
        {"Time NaN current", false, timeRecord(), 6, QStringLiteral("- nA")},
        {"Time vset", false, timeRecord(), 7, QStringLiteral("500 V")},
        {"Time vout", false, timeRecord(), 8, QStringLiteral("498 V")},
        {"stored Time date", true, timeRecord(), 1, QStringLiteral("-")},
        {"stored Time elapsed", true, timeRecord(), 4, QStringLiteral("01:48")},
        {"stored Time set", true, timeRecord(), 5, QStringLiteral("-")},
        // PI
        {"PI res1", false, piRecord(), 3, QString("5.67 " + GOhm)},
        {"PI res2 over range", false, piRecord(), 4, QString(">9.99 " + GOhm)},
        {"PI ratio", false, piRecord(), 5, QStringLiteral("1.76 ")},
        {"PI elapsed", false, piRecord(), 6, QStringLiteral("10:00")},
        {"PI set1", false, piRecord(), 7, QStringLiteral("01:00")},
        {"PI set2", false, piRecord(), 8, QStringLiteral("10:00")},
        {"PI current", false, piRecord(), 9, QStringLiteral("1.50 uA")},
        {"PI vset", false, piRecord(), 10, QStringLiteral("500 V")},
        {"PI vout", false, piRecord(), 11, QStringLiteral("498 V")},
        {"stored PI date", true, piRecord(), 1, QStringLiteral("-")},
        {"stored PI elapsed", true, piRecord(), 6, QStringLiteral("10:00")},
        {"stored PI set1", true, piRecord(), 7, QStringLiteral("-")},
        {"stored PI set2", true, piRecord(), 8, QStringLiteral("-")},
        {"stored PI vout", true, piRecord(), 11, QStringLiteral("498 V")},
        // DAR
        {"DAR mode", false, darRecord(), 2, QStringLiteral("DAR")},
        {"DAR res2 over range", false, darRecord(), 4, QString(">9.99 " + GOhm)},
        {"DAR ratio", false, darRecord(), 5, QStringLiteral("1.33 ")},
        {"DAR set2", false, darRecord(), 8, QStringLiteral("10:00")},
        {"DAR vout", false, darRecord(), 11, QStringLiteral("498 V")},
        {"stored DAR date", true, darRecord(), 1, QStringLiteral("-")},
        {"stored DAR set1", true, darRecord(), 7, QStringLiteral("-")},
        {"stored DAR set2", true, darRecord(), 8, QStringLiteral("-")},
        {"stored DAR ratio", true, darRecord(), 5, QStringLiteral("1.33 ")},
        // COMP
        {"COMP limit", false, compRecord(2), 3, QString("100 " + MOhm)},
        {"COMP res", false, compRecord(2), 4, QString("250 " + MOhm)},
        {"COMP no result", false, compRecord(0), 5, QString("")},
        {"COMP pass", false, compRecord(2), 5, QStringLiteral("PASS")},
        {"COMP fail 1", false, compRecord(1), 5, QStringLiteral("FAIL")},
        {"COMP fail 7", false, compRecord(7), 5, QStringLiteral("FAIL")},
        {"COMP current", false, compRecord(2), 6, QStringLiteral("1.50 uA")},
        {"COMP vout", false, compRecord(2), 8, QStringLiteral("498 V")},
        {"stored COMP date", true, compRecord(2), 1, QStringLiteral("-")},
        {"stored COMP pass", true, compRecord(2), 5, QStringLiteral("PASS")},
        // CAP
        {"CAP low", false, capRecord(false), 3, QString("LO " + MicroF)},
        {"CAP over range", false, capRecord(true), 3, QString(">9.99 " + MicroF)},
        {"CAP vset", false, capRecord(true), 4, QStringLiteral("500 V")},
        {"stored CAP date", true, capRecord(true), 1, QStringLiteral("-")},
        {"stored CAP over range", true, capRecord(true), 3, QString(">9.99 " + MicroF)},
        // VOLT
        {"VOLT overload has no mark", false, voltRecord(true), 3, QStringLiteral("OL V")},
        {"VOLT negative", false, voltRecord(false), 3, QStringLiteral("-250 V")},
        {"VOLT coupling AC", false, voltRecord(true), 4, QStringLiteral("AC")},
        {"VOLT coupling DC", false, voltRecord(false), 4, QStringLiteral("DC")},
        {"stored VOLT date", true, voltRecord(false), 1, QStringLiteral("-")},
        {"stored VOLT coupling", true, voltRecord(false), 4, QStringLiteral("DC")},
        // RES
        {"RES over range", false, resRecord(), 3, QString(">19.9 " + Ohm)},
        {"stored RES date", true, resRecord(), 1, QStringLiteral("-")},
        {"stored RES value", true, resRecord(), 3, QString(">19.9 " + Ohm)},
    };
    for (const Case &c : cases)
        QTest::newRow(c.name) << c.stored << c.record << c.column << c.expected;
}

// Each row gets a fresh ModelSet, so the record is the only row and column 0 reads 1.
void TestDataModels::cells()
{
    QFETCH(bool, stored);
    QFETCH(RecordPtr, record);
    QFETCH(int, column);
    QFETCH(QVariant, expected);

    ModelSet set;
    // The record's own mode picks the model, so each case reads a record in the table built for
    // it.
    DataModel *model = stored ? set.storedModel(record->mode) : set.liveModel(record->mode);
    QVERIFY(model);
    model->addData(record);
    const QVariant cell = model->data(model->index(0, column), Qt::DisplayRole);
    QCOMPARE(cell, expected);
    // The extra type check rejects a cell that holds the right content in another type, such as
    // the row number given as text instead of the int 1. An invalid expected value has no type to
    // compare.
    if (expected.isValid())
        QCOMPARE(cell.userType(), expected.userType());
}

// Rows probe a null record at row 1, rows outside 0 and 1, and EditRole and ToolTipRole on the PI
// record at row 0. Every probe must give an invalid QVariant for live and stored models alike.
void TestDataModels::invalidRequests_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");

    for (bool stored : {false, true}) {
        const char *side = stored ? "stored" : "live";
        // Row 1 holds a null record, row 0 a PI record.
        QTest::addRow("%s null record number", side) << stored << 1 << 0 << int(Qt::DisplayRole);
        QTest::addRow("%s null record date", side) << stored << 1 << 1 << int(Qt::DisplayRole);
        QTest::addRow("%s null record set1", side) << stored << 1 << 7 << int(Qt::DisplayRole);
        QTest::addRow("%s null record ratio", side) << stored << 1 << 5 << int(Qt::DisplayRole);
        QTest::addRow("%s null record alignment", side)
            << stored << 1 << 3 << int(Qt::TextAlignmentRole);
        QTest::addRow("%s row past end", side) << stored << 2 << 3 << int(Qt::DisplayRole);
        QTest::addRow("%s negative row", side) << stored << -1 << 3 << int(Qt::DisplayRole);
        QTest::addRow("%s edit role", side) << stored << 0 << 3 << int(Qt::EditRole);
        // Column 1 holds a dash on stored models, yet a tooltip must still be absent there.
        QTest::addRow("%s tooltip role on dash", side) << stored << 0 << 1 << int(Qt::ToolTipRole);
    }
}

void TestDataModels::invalidRequests()
{
    QFETCH(bool, stored);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);

    ModelSet set;
    // The PI model is used because its stored form has dash columns 1, 7 and 8 and a ratio column
    // 5, and the null row is probed at those columns.
    DataModel *model = stored ? set.storedModel(DMMData::dmPI) : set.liveModel(DMMData::dmPI);
    model->addData(piRecord());
    // A default RecordPtr is null. The model accepts it as row 1 but must answer no data for it,
    // not even its row number.
    model->addData(RecordPtr());
    QVERIFY(!model->data(model->index(row, column), role).isValid());
}

void TestDataModels::nanCurrentIsNormalisedInRecord()
{
    // The static cast keeps a typed handle on the same record the model holds, so its fields can
    // be inspected after display.
    auto record = timeRecord().staticCast<DMMDataTime>();
    DataModel *model = m_set.liveModel(DMMData::dmTime);
    model->addData(record);
    // Uses the last row so the check holds however many rows the shared set's Time model already
    // has. Column 6 is LC.
    const QModelIndex lc = model->index(model->rowCount() - 1, 6);
    QCOMPARE(model->data(lc).toString(), QStringLiteral("- nA"));
    // After display the record itself holds 0 and "-", not NaN and "7".
    QCOMPARE(record->current.value, 0.0);
    QCOMPARE(record->current.text, QStringLiteral("-"));
    // A second read of the normalised record gives the same text, so normalising twice changes
    // nothing.
    QCOMPARE(model->data(lc).toString(), QStringLiteral("- nA"));
    // Empties the shared model so that later slots using m_set find it as before.
    model->clear();
}

// For every mode and for both its live and stored models, each cell of row 0 must be valid,
// centred, selectable, enabled and not editable.
void TestDataModels::everyCellIsCentredAndReadOnly()
{
    ModelSet set;
    // Walks the mode values from dmIR to dmRES inclusive, each of which recordOfMode maps to a
    // record.
    for (int mode = DMMData::dmIR; mode <= DMMData::dmRES; ++mode) {
        for (DataModel *model : {set.liveModel(mode), set.storedModel(mode)}) {
            model->addData(recordOfMode(mode)); // COMP without result: empty cell
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex idx = model->index(0, c);
                QVERIFY2(idx.isValid(), model->metaObject()->className());
                QCOMPARE(model->data(idx, Qt::TextAlignmentRole), QVariant(int(Qt::AlignCenter)));
                QVERIFY(model->data(idx, Qt::DisplayRole).isValid());
                QVERIFY(!(model->flags(idx) & Qt::ItemIsEditable));
                QVERIFY(model->flags(idx) & Qt::ItemIsSelectable);
                QVERIFY(model->flags(idx) & Qt::ItemIsEnabled);
            }
        }
    }
    // AlignCenter is AlignHCenter (4) combined with AlignVCenter (128), giving 132. This pins the
    // integer that the alignment role returns.
    QCOMPARE(int(Qt::AlignCenter), 132);
}

// Each row lists the column keys of one mode in order. All start with No., Date/Time and Mode. PI
// and DAR differ only in their ratio column, so they share RES1, RES2 and the six trailing keys.
void TestDataModels::columnSets_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("keys");
    const QStringList head{"No.", "Date/Time", "Mode"};
    const QStringList ratio{"RES1", "RES2"};
    const QStringList ratioTail{"Time", "Time-Set1", "Time-Set2", "LC", "V-Set", "V-Out"};
    QTest::newRow("IR") << int(DMMData::dmIR)
                        << head + QStringList{"RES", "LC", "V-Set", "V-Out", "DAR", "PI", "Time"};
    QTest::newRow("Time") << int(DMMData::dmTime)
                          << head + QStringList{"RES", "Time", "Time-Set", "LC", "V-Set", "V-Out"};
    QTest::newRow("PI") << int(DMMData::dmPI) << head + ratio + QStringList{"PI"} + ratioTail;
    QTest::newRow("DAR") << int(DMMData::dmDAR) << head + ratio + QStringList{"DAR"} + ratioTail;
    QTest::newRow("COMP") << int(DMMData::dmCOMP)
                          << head +
                                 QStringList{"RES-COMP", "RES", "Result", "LC", "V-Set", "V-Out"};
    QTest::newRow("CAP") << int(DMMData::dmCAP) << head + QStringList{"CAP", "V-Set"};
    QTest::newRow("VOLT") << int(DMMData::dmVOLT) << head + QStringList{"VOLT", "AC/DC"};
    QTest::newRow("RES") << int(DMMData::dmRES) << head + QStringList{"RES"};
}

void TestDataModels::columnSets()
{
    QFETCH(int, mode);
    QFETCH(QStringList, keys);

    // The static key list, the column count and each header must agree for both models of the
    // mode. KeyRole gives the key itself.
    QCOMPARE(ModelSet::columnKeys(mode), keys);
    for (DataModel *model : {m_set.liveModel(mode), m_set.storedModel(mode)}) {
        QCOMPARE(model->columnCount(), keys.size());
        for (int c = 0; c < keys.size(); ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal, DataModel::KeyRole).toString(),
                     keys.at(c));
            // Without a translation the header is the key, except the
            // coupling column whose title comes from "ACDC".
            const QString title = keys.at(c) == "AC/DC" ? QStringLiteral("ACDC") : keys.at(c);
            QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), title);
            // Only horizontal display headers exist, so vertical headers and tooltips are invalid.
            QVERIFY(!model->headerData(c, Qt::Vertical, Qt::DisplayRole).isValid());
            QVERIFY(!model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).isValid());
        }
        // A section one past the end and section -1 both give nothing.
        QVERIFY(!model->headerData(keys.size(), Qt::Horizontal, Qt::DisplayRole).isValid());
        QVERIFY(!model->headerData(-1, Qt::Horizontal, Qt::DisplayRole).isValid());
    }
}

// The set holds eight live and eight stored models indexed by mode 0 to 7. They are named
// DataModel or DataModelStored plus the mode key, and each is a child of the set.
void TestDataModels::modelSetStructure()
{
    const char *modes[] = {"IR", "Time", "PI", "DAR", "COMP", "CAP", "VOLT", "RES"};
    QCOMPARE(m_set.liveModels().size(), 8);
    QCOMPARE(m_set.storedModels().size(), 8);
    for (int mode = 0; mode < 8; ++mode) {
        DataModel *live = m_set.liveModel(mode);
        DataModel *stored = m_set.storedModel(mode);
        QCOMPARE(m_set.liveModels().at(mode), live);
        QCOMPARE(m_set.storedModels().at(mode), stored);
        QCOMPARE(QString(live->metaObject()->className()), QString("DataModel") + modes[mode]);
        QCOMPARE(QString(stored->metaObject()->className()),
                 QString("DataModelStored") + modes[mode]);
        // The stored model of a mode is a kind of its live model and shares
        // its column objects.
        QVERIFY(stored->inherits(live->metaObject()->className()));
        QCOMPARE(stored->metaObject()->superClass(), live->metaObject());
        QCOMPARE(live->metaObject()->superClass(), &DataModel::staticMetaObject);
        // columns(mode) has one entry per column the live model shows.
        QCOMPARE(m_set.columns(mode).size(), live->columnCount());
        QCOMPARE(live->parent(), &m_set);
        QCOMPARE(stored->parent(), &m_set);
    }
    // Modes 8 and -1 are outside the range, so lookups give null or empty rather than failing.
    QVERIFY(!m_set.liveModel(8));
    QVERIFY(!m_set.storedModel(-1));
    QVERIFY(m_set.columns(8).isEmpty());
    QVERIFY(ModelSet::columnKeys(-1).isEmpty());

    // Models die with the set.
    auto *set = new ModelSet;
    // QPointer becomes null when its QObject is destroyed, so this shows the stored model was
    // deleted together with its parent set.
    QPointer<DataModel> model = set->storedModel(DMMData::dmCAP);
    delete set;
    QVERIFY(model.isNull());
}

// The translator is installed only while the set is built. Titles still marked "T:" afterwards
// show they were translated at construction in the TemplateWindow context and then kept.
void TestDataModels::titlesTranslateInWindowContext()
{
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    ModelSet set;
    QCoreApplication::removeTranslator(&translator);

    DataModel *volt = set.liveModel(DMMData::dmVOLT);
    QCOMPARE(volt->headerData(0, Qt::Horizontal).toString(), QStringLiteral("T:No."));
    QCOMPARE(volt->headerData(3, Qt::Horizontal).toString(), QStringLiteral("T:VOLT"));
    // The coupling column translates its "ACDC" title while its key stays "AC/DC".
    QCOMPARE(volt->headerData(4, Qt::Horizontal).toString(), QStringLiteral("T:ACDC"));
    QCOMPARE(volt->headerData(4, Qt::Horizontal, DataModel::KeyRole).toString(),
             QStringLiteral("AC/DC"));
    // The main title goes through the same context.
    QCOMPARE(set.storedModel(DMMData::dmPI)->getMainTitle(), QStringLiteral("T:PI"));
}

// Each row gives a record, the title of its mode's main column and the value that column shows for
// row 0. PI and DAR feature their ratios, while IR, Time and COMP feature RES.
void TestDataModels::mainTitleAndValue_data()
{
    QTest::addColumn<RecordPtr>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");
    QTest::newRow("IR") << irRecord(true) << "RES" << QString(">1000 " + GOhm);
    QTest::newRow("Time") << timeRecord() << "RES" << QString("12.3 " + MOhm);
    QTest::newRow("PI") << piRecord() << "PI"
                        << "1.76 ";
    QTest::newRow("DAR") << darRecord() << "DAR"
                         << "1.33 ";
    QTest::newRow("COMP") << compRecord(2) << "RES" << QString("250 " + MOhm);
    QTest::newRow("CAP") << capRecord(true) << "CAP" << QString(">9.99 " + MicroF);
    QTest::newRow("VOLT") << voltRecord(true) << "VOLT"
                          << "OL V";
    QTest::newRow("RES") << resRecord() << "RES" << QString(">19.9 " + Ohm);
}

void TestDataModels::mainTitleAndValue()
{
    QFETCH(RecordPtr, record);
    QFETCH(QString, title);
    QFETCH(QString, value);

    ModelSet set;
    for (DataModel *model : {set.liveModel(record->mode), set.storedModel(record->mode)}) {
        QCOMPARE(model->getMainTitle(), title);
        // Before any row exists, row 0 has no main value. After one row is added, only row 0 has
        // one, and rows 1 and -1 stay invalid.
        QVERIFY(!model->getMainValue(0).isValid());
        model->addData(record);
        QCOMPARE(model->getMainValue(0), QVariant(value));
        QVERIFY(!model->getMainValue(1).isValid());
        QVERIFY(!model->getMainValue(-1).isValid());
    }
}

// Five rows are added first so that the sixth insertion lands at a nonzero position. addData
// returns the new row count.
void TestDataModels::addDataAnnouncesSingleRow()
{
    ModelSet set;
    DataModel *model = set.liveModel(DMMData::dmIR);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(model->addData(irRecord(false)), i + 1);

    QSignalSpy before(model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy after(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    int countSeenBefore = -1;
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [&] { countSeenBefore = model->rowCount(); });

    QCOMPARE(model->addData(irRecord(true)), 6);
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    QCOMPARE(reset.count(), 0);
    // Both signals carry an invalid parent with first and last row 5, meaning exactly one row was
    // appended after rows 0 to 4, with no reset.
    for (const QList<QVariant> &args : {before.at(0), after.at(0)}) {
        QVERIFY(!args.at(0).value<QModelIndex>().isValid());
        QCOMPARE(args.at(1).toInt(), 5);
        QCOMPARE(args.at(2).toInt(), 5);
    }
    QCOMPARE(countSeenBefore, 5);
    QCOMPARE(model->rowCount(), 6);
    // The new row's number is its index plus one, so row 5 shows 6.
    QCOMPARE(model->data(model->index(5, 0)), QVariant(6));
    QCOMPARE(model->data(model->index(5, 3)).toString(), QString(">1000 " + GOhm));
}

// The first record is held only by the model once its scope ends, so the weak pointer shows
// whether clear releases it. kept stays referenced by the test.
void TestDataModels::clearRemovesAllRowsAndReleasesRecords()
{
    ModelSet set;
    DataModel *model = set.storedModel(DMMData::dmRES);
    RecordPtr kept = resRecord();
    QWeakPointer<DMMData> dropped;
    {
        RecordPtr r = resRecord();
        dropped = r;
        model->addData(r);
    }
    model->addData(kept);
    model->addData(resRecord());

    // clear must remove rows 0 to 2 in one pair of removal signals.
    QSignalSpy before(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy after(model, &QAbstractItemModel::rowsRemoved);
    model->clear();
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    for (const QList<QVariant> &args : {before.at(0), after.at(0)}) {
        QVERIFY(!args.at(0).value<QModelIndex>().isValid());
        QCOMPARE(args.at(1).toInt(), 0);
        QCOMPARE(args.at(2).toInt(), 2);
    }
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(model->getData().isEmpty());
    // Nothing but the model held this record, so clear freed it.
    QVERIFY(dropped.isNull());
    QCOMPARE(kept->mode, DMMData::dmRES); // still held by this test

    // The model takes rows again after a clear, numbered from 1.
    QCOMPARE(model->addData(kept), 1);
    QCOMPARE(model->data(model->index(0, 0)), QVariant(1));
}

// clear on a table with no rows sends no removal or reset signal, because a removal from row 0 to
// row -1 would not be a valid range.
void TestDataModels::clearOnEmptyModelIsSilent()
{
    ModelSet set;
    DataModel *model = set.liveModel(DMMData::dmCOMP);
    QSignalSpy aboutRemove(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelAboutToBeReset);
    model->clear();
    QCOMPARE(aboutRemove.count() + removed.count() + reset.count(), 0);
}

// getData returns the records in insertion order as a separate list, which a later clear does not
// affect.
void TestDataModels::getDataCopiesInOrder()
{
    ModelSet set;
    DataModel *model = set.liveModel(DMMData::dmCAP);
    const RecordPtr a = capRecord(true), b = capRecord(false);
    model->addData(a);
    model->addData(b);
    const QList<RecordPtr> copy = model->getData();
    QCOMPARE(copy.size(), 2);
    QCOMPARE(copy.at(0), a);
    QCOMPARE(copy.at(1), b);
    model->clear();
    QCOMPARE(copy.size(), 2); // a copy, not a view of the model's list
}

// Panel strings join text and unit without the ">" over-range mark that the table adds. An
// infinite value is shown as "-" and written back into the record, and a null record gives an
// empty string.
void TestDataModels::panelTexts()
{
    auto cap = capRecord(true).staticCast<DMMDataCAP>();
    QCOMPARE(DataModel::getCAPViewStr(cap), QString("9.99 " + MicroF));
    auto volt = voltRecord(false).staticCast<DMMDataVOLT>();
    QCOMPARE(DataModel::getVOLTViewStr(volt), QStringLiteral("-250 V"));
    volt->volt.value = std::numeric_limits<double>::infinity();
    QCOMPARE(DataModel::getVOLTViewStr(volt), QStringLiteral("- V"));
    QCOMPARE(volt->volt.text, QStringLiteral("-"));
    // {} builds a null shared pointer.
    QCOMPARE(DataModel::getVOLTViewStr({}), QString());
    QCOMPARE(DataModel::getCAPViewStr({}), QString());
}

void TestDataModels::recordOfOtherModeShowsCommonColumnsOnly()
{
    // A RES record is far smaller than a PI record; a model must not read
    // members the record does not have.
    ModelSet set;
    DataModel *model = set.liveModel(DMMData::dmPI);
    model->addData(resRecord());
    // The shared Mode column still reads the RES record's mode, while every PI-specific column
    // stays invalid.
    QCOMPARE(model->data(model->index(0, 2)).toString(), QStringLiteral("RES"));
    for (int c = 3; c < model->columnCount(); ++c)
        QVERIFY(!model->data(model->index(0, c)).isValid());

    // A mode value without a key shows an empty Mode cell.
    auto odd = irRecord(false);
    odd->mode = static_cast<DMMData::DataMode>(42);
    DataModel *ir = set.liveModel(DMMData::dmIR);
    ir->addData(odd);
    // Comparing against QVariant(QString()) requires an empty but valid text, not an invalid
    // QVariant.
    QCOMPARE(ir->data(ir->index(0, 2)), QVariant(QString()));
}

// Columns where the stored table shows "-" for a record: column 1 in every mode, plus the set time
// in Time (5) and both set times in PI and DAR (7 and 8).
void TestDataModels::storedDiffersFromLiveOnlyInDashColumns_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("dashes");
    QTest::newRow("IR") << int(DMMData::dmIR) << QList<int>{1};
    QTest::newRow("Time") << int(DMMData::dmTime) << QList<int>{1, 5};
    QTest::newRow("PI") << int(DMMData::dmPI) << QList<int>{1, 7, 8};
    QTest::newRow("DAR") << int(DMMData::dmDAR) << QList<int>{1, 7, 8};
    QTest::newRow("COMP") << int(DMMData::dmCOMP) << QList<int>{1};
    QTest::newRow("CAP") << int(DMMData::dmCAP) << QList<int>{1};
    QTest::newRow("VOLT") << int(DMMData::dmVOLT) << QList<int>{1};
    QTest::newRow("RES") << int(DMMData::dmRES) << QList<int>{1};
}

void TestDataModels::storedDiffersFromLiveOnlyInDashColumns()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, dashes);

    // Every column and role of a stored table answers as the live table of
    // its mode, except the display text of the columns the tester keeps
    // nothing for; a null row stays empty in both, dashes included.
    ModelSet set;
    DataModel *live = set.liveModel(mode);
    DataModel *stored = set.storedModel(mode);
    // Both models get the mode's record at row 0 and a null record at row 1. Row 2 does not exist.
    for (DataModel *model : {live, stored}) {
        model->addData(recordOfMode(mode));
        model->addData(RecordPtr());
    }
    const int roles[] = {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::EditRole, Qt::ToolTipRole};
    for (int row = 0; row < 3; ++row) {
        // Columns -1 and columnCount lie outside the table, so invalid indexes are compared as
        // well.
        for (int c = -1; c <= live->columnCount(); ++c) {
            for (int role : roles) {
                const QVariant shown = stored->data(stored->index(row, c), role);
                // Only row 0 in DisplayRole shows the dash. The null row 1 stays invalid, just
                // like the live one.
                const bool dash = row == 0 && role == Qt::DisplayRole && dashes.contains(c);
                const QVariant expected =
                    dash ? QVariant(QStringLiteral("-")) : live->data(live->index(row, c), role);
                QVERIFY2(shown == expected,
                         qPrintable(QStringLiteral("row %1 column %2 role %3: %4, expected %5")
                                        .arg(row)
                                        .arg(c)
                                        .arg(role)
                                        .arg(shown.toString(), expected.toString())));
            }
        }
    }
}

// Creates the test application without a GUI and runs every private slot of TestDataModels.
QTEST_GUILESS_MAIN(TestDataModels)
void TestDataModels::isoTimeText_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    // Offsets are given in seconds east of UTC: 5*3600+45*60 = 20700 gives "+05:45", and
    // -(3*3600+30*60) = -12600 gives "-03:30".
    QTest::newRow("east, odd minutes") << QDateTime(QDate(2026, 12, 12), QTime(16, 10, 0, 123),
                                                    Qt::OffsetFromUTC, 5 * 3600 + 45 * 60)
                                       << QStringLiteral("2026-12-12T16:10:00.123+05:45");
    QTest::newRow("west, half hour")
        << QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::OffsetFromUTC, -(3 * 3600 + 30 * 60))
        << QStringLiteral("2025-01-02T03:04:05.006-03:30");
    QTest::newRow("UTC, last millisecond")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)
        << QStringLiteral("1999-12-31T23:59:59.999+00:00");
    // A year below 1000 is zero-padded to four digits.
    QTest::newRow("short year padded")
        << QDateTime(QDate(812, 7, 9), QTime(0, 0), Qt::OffsetFromUTC, 3600)
        << QStringLiteral("0812-07-09T00:00:00.000+01:00");
    // An invalid QDateTime yields an empty string.
    QTest::newRow("invalid") << QDateTime() << QString();
}

// The time every logged and published reading carries.
void TestDataModels::isoTimeText()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(ReadingFields::isoTime(time), text);
}

#include "tst_datamodels.moc"
