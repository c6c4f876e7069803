/*
 * Flattens decoded tester records into readings and journal entries, and rebuilds records from
 * journal entries. One visit list per record class is walked by FieldWriter to turn members into
 * named ReadingFields and by FieldReader to fill a blank record back from them, so both directions
 * use the same names and order. read() also formats the record through the matching table model of
 * a ModelSet to capture its table cells, and jsonObject() turns a Reading into its JSON form.
 * Missing numbers travel as null and packed times as their shown text.
 */
#include "readingfields.h"

#include "datamodel.h"
#include "modelset.h"
#include "timebox.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace {

// No number (a reading the tester could not give) is null, never NaN.
QJsonValue jsonValue(const QVariant &value)
{
    // An invalid variant, as FieldWriter makes for a non-finite value box, becomes JSON null.
    return value.isValid() ? QJsonValue::fromVariant(value) : QJsonValue();
}

// Writes every visited member of a record as a typed field.
// The field names are literals; each is made a QString once per thread and
// then shared, instead of converted and allocated for every reading.
QString fieldName(const char *name)
{
    // Keyed by the literal's address, not its text: each distinct pointer gets its own entry, made
    // on first use in that thread, so no locking is needed.
    thread_local QHash<const void *, QString> names;
    auto it = names.constFind(name);
    if (it == names.constEnd())
        it = names.insert(name, QString::fromLatin1(name));
    return it.value();
}

struct FieldWriter
{
    QList<ReadingField> &out;

    void box(const char *name, const ValueBox &b)
    {
        // A reading the tester could not give has no number.
        const QVariant number = std::isfinite(b.value) ? QVariant(b.value) : QVariant();
        // Infinity and NaN alike become no number, which FieldReader turns back into NaN.
        out << ReadingField{fieldName(name), number, true, b.unit, b.text};
    }
    void box(const char *name, const ValueBoxInt &b)
    {
        out << ReadingField{fieldName(name), QVariant(int(b.value)), true, b.unit, b.text};
    }
    void plain(const char *name, const QVariant &value)
    {
        // Non-quantity fields carry no unit or text; jsonObject writes them as a bare value.
        out << ReadingField{fieldName(name), value, false, QString(), QString()};
    }
    void flag(const char *name, const bool &b) { plain(name, b); }
    void number(const char *name, const qint32 &n) { plain(name, int(n)); }
    void number(const char *name, const quint8 &n) { plain(name, int(n)); }
    void text(const char *name, const QString &t) { plain(name, t); }
    // Packed test times ("hh:ll" on the tester) travel as their shown text.
    void time(const char *name, const quint16 &packed)
    {
        plain(name, TimeBox::convertString(packed));
    }
};

// Fills the visited members of a record from typed fields by name; what is
// missing or unreadable keeps the record's default.
struct FieldReader
{
    // Points into the journal reading's field list, which must stay alive while the reader runs; a
    // repeated name keeps the last field inserted.
    QHash<QString, const ReadingField *> byName;

    const ReadingField *find(const char *name) const
    {
        return byName.value(QLatin1String(name), nullptr);
    }
    void box(const char *name, ValueBox &b)
    {
        if (const ReadingField *f = find(name)) {
            // No number is a reading the tester could not give.
            b.value = f->value.isValid() ? f->value.toDouble() : std::nan("");
            b.unit = f->unit;
            b.text = f->text;
        }
    }
    void box(const char *name, ValueBoxInt &b)
    {
        if (const ReadingField *f = find(name)) {
            b.value = f->value.toInt();
            b.unit = f->unit;
            b.text = f->text;
        }
    }
    void flag(const char *name, bool &b)
    {
        if (const ReadingField *f = find(name))
            b = f->value.toBool();
    }
    void number(const char *name, qint32 &n)
    {
        if (const ReadingField *f = find(name))
            n = f->value.toInt();
    }
    void number(const char *name, quint8 &n)
    {
        if (const ReadingField *f = find(name))
            n = quint8(qBound(0, f->value.toInt(), 255));
    }
    void text(const char *name, QString &t)
    {
        if (const ReadingField *f = find(name))
            t = f->value.toString();
    }
    void time(const char *name, quint16 &packed)
    {
        const ReadingField *f = find(name);
        if (!f)
            return;
        // Parses decimal "high:low" back into two bytes, e.g. "2:30" gives (2 << 8) | 30 = 542;
        // another shape such as "2:30:00", or a part outside 0..255, leaves packed as it was.
        const QStringList parts = f->value.toString().split(QLatin1Char(':'));
        bool okHigh = false;
        bool okLow = false;
        const int high = parts.value(0).toInt(&okHigh);
        const int low = parts.value(1).toInt(&okLow);
        if (parts.size() == 2 && okHigh && okLow && high >= 0 && high <= 255 && low >= 0 &&
            low <= 255)
            packed = quint16((high << 8) | low);
    }
};

// The fields of each record class, in order: the one list both the writer
// and the reader walk, so that what is written can always be read back.
template <class V, class IR> void irFields(V &v, IR &r)
{
    // IR's members are also the base list of timeFields, piDarFields and COMP, so a name added
    // here appears in all those modes.
    v.box("res", r.res);
    v.flag("res_over_range", r.overRange);
    v.box("current", r.current);
    v.box("vset", r.vset);
    v.box("vout", r.vout);
    v.box("dar", r.dar);
    v.box("pi", r.pi);
    v.flag("indicator1", r.indicator1);
    v.flag("indicator2", r.indicator2);
    v.time("test_time", r.testTime);
}

template <class V, class T> void timeFields(V &v, T &r)
{
    // Time records carry IR's fields first, then their two packed times.
    irFields(v, r);
    v.time("elapsed_time", r.elapsedTime);
    v.time("set_time", r.setTime);
}

template <class V, class P> void piDarFields(V &v, P &r)
{
    // PI and DAR extend the timed list with the second reading and its set time; visitRecord then
    // adds each one's ratio.
    timeFields(v, r);
    v.box("res2", r.res2);
    v.flag("res2_over_range", r.res2OverRange);
    v.time("set_time2", r.setTime2);
}

// Every field of the record, by mode. The record's class always matches its
// mode, so the casts are safe. `D` is DMMData or const DMMData.
template <class V, class D> void visitRecord(V &v, D &d)
{
    using std::conditional_t;
    // True when visiting a const record (the writer), so each cast keeps the constness while the
    // reader gets mutable members.
    constexpr bool c = std::is_const<D>::value;
    // Visited for every record, even of an unknown mode, before the mode's own fields.
    v.flag("testing", d.testing);
    v.number("aux_word", d.auxWord);
    // No default case: a mode outside the eight named ones visits only testing and aux_word.
    switch (d.mode) {
    case DMMData::dmIR:
        irFields(v, static_cast<conditional_t<c, const DMMDataIR, DMMDataIR> &>(d));
        break;
    case DMMData::dmTime:
        timeFields(v, static_cast<conditional_t<c, const DMMDataTime, DMMDataTime> &>(d));
        break;
    case DMMData::dmPI: {
        auto &r = static_cast<conditional_t<c, const DMMDataPI, DMMDataPI> &>(d);
        piDarFields(v, r);
        v.box("pi_ratio", r.piRatio);
        break;
    }
    case DMMData::dmDAR: {
        auto &r = static_cast<conditional_t<c, const DMMDataDAR, DMMDataDAR> &>(d);
        piDarFields(v, r);
        v.box("dar_ratio", r.darRatio);
        break;
    }
    case DMMData::dmCOMP: {
        auto &r = static_cast<conditional_t<c, const DMMDataCOMP, DMMDataCOMP> &>(d);
        irFields(v, r);
        v.box("comp_limit", r.compLimit);
        v.number("comp_result", r.compResult);
        break;
    }
    case DMMData::dmCAP: {
        auto &r = static_cast<conditional_t<c, const DMMDataCAP, DMMDataCAP> &>(d);
        v.box("cap", r.cap);
        v.box("vset", r.vset);
        v.flag("over_range", r.overRange);
        v.flag("under_range", r.underRange);
        break;
    }
    case DMMData::dmVOLT: {
        auto &r = static_cast<conditional_t<c, const DMMDataVOLT, DMMDataVOLT> &>(d);
        v.box("volt", r.volt);
        v.text("coupling", r.coupling);
        v.number("negative", r.negative);
        v.flag("low", r.low);
        v.flag("overload", r.overload);
        break;
    }
    case DMMData::dmRES: {
        auto &r = static_cast<conditional_t<c, const DMMDataRES, DMMDataRES> &>(d);
        // RES reuses "res" from IR and "over_range" from CAP, so allFields lists each name once,
        // at its first mode.
        v.box("res", r.res);
        v.flag("over_range", r.overRange);
        break;
    }
    }
}

// Runs the writer over a const record, giving its fields in visit order.
QList<ReadingField> recordFields(const DMMData &d)
{
    QList<ReadingField> out;
    FieldWriter writer{out};
    visitRecord(writer, d);
    return out;
}

// A default-constructed record of the mode's class; dmRES and any number that is no other mode
// fall to the RES class.
QSharedPointer<DMMData> blankRecord(int mode)
{
    switch (mode) {
    case DMMData::dmIR:
        return QSharedPointer<DMMData>(new DMMDataIR);
    case DMMData::dmTime:
        return QSharedPointer<DMMData>(new DMMDataTime);
    case DMMData::dmPI:
        return QSharedPointer<DMMData>(new DMMDataPI);
    case DMMData::dmDAR:
        return QSharedPointer<DMMData>(new DMMDataDAR);
    case DMMData::dmCOMP:
        return QSharedPointer<DMMData>(new DMMDataCOMP);
    case DMMData::dmCAP:
        return QSharedPointer<DMMData>(new DMMDataCAP);
    case DMMData::dmVOLT:
        return QSharedPointer<DMMData>(new DMMDataVOLT);
    default:
        return QSharedPointer<DMMData>(new DMMDataRES);
    }
}

bool isMode(int mode)
{
    return mode >= DMMData::dmIR && mode <= DMMData::dmRES;
}

} // namespace

ReadingFields::ReadingFields(ModelSet *models) : m_models(models) {}

QString ReadingFields::isoTime(const QDateTime &time)
{
    // Written out by hand: QDateTime::toString with a format and QString::arg
    // cost more than all the other text of a reading together.
    const QDate date = time.date();
    const QTime clock = time.time();
    // offsetFromUtc is in seconds; in minutes 3600 gives 60, written "+01:00", and -19800 gives
    // -330, written "-05:30".
    const int offset = time.offsetFromUtc() / 60;
    const int magnitude = std::abs(offset);
    // Invalid dates or times and years outside 0..9999 give an empty string, which also keeps the
    // year at four digits.
    if (!date.isValid() || !clock.isValid() || date.year() < 0 || date.year() > 9999)
        return QString();
    char text[40];
    const int length = std::snprintf(
        text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", date.year(),
        date.month(), date.day(), clock.hour(), clock.minute(), clock.second(), clock.msec(),
        offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    // length is the character count snprintf reports, 29 for the header's example.
    return QString::fromLatin1(text, length);
}

Reading ReadingFields::read(const QSharedPointer<DMMData> &record, bool stored) const
{
    Reading reading;
    reading.stored = stored;
    // A null record gives only the source flag, with empty time and mode.
    if (!record)
        return reading;
    reading.time = isoTime(record->dateTime);
    if (!isMode(record->mode)) {
        // An unknown mode is named by its number and gets no fields or cells.
        reading.mode = QString::number(int(record->mode));
        return reading;
    }
    reading.mode = DataModel::modeName(record->mode);
    // The table formats first: it normalises value boxes the tester could not fill.
    DataModel *model =
        stored ? m_models->storedModel(record->mode) : m_models->liveModel(record->mode);
    // Cleared before and after, so row 0 is this record and the model is left empty.
    model->clear();
    model->addData(record);
    // Column 0 is the table's row number, which means nothing outside the window.
    for (int column = 1; column < model->columnCount(); ++column) {
        const QString key =
            model->headerData(column, Qt::Horizontal, DataModel::KeyRole).toString();
        reading.cells << qMakePair(key, model->data(model->index(0, column)).toString());
    }
    model->clear();
    // Fields are taken after the model has formatted the record, so they include any normalisation
    // it made.
    reading.fields = recordFields(*record);
    return reading;
}

QList<ReadingField> ReadingFields::allFields()
{
    QList<ReadingField> all;
    QStringList names;
    // Each mode's blank record yields its field names; a name seen in an earlier mode is skipped,
    // so the first mode that has it decides its position and quantity flag, while value, unit and
    // text stay empty.
    for (int mode = 0; mode < ModelSet::ModeCount; ++mode) {
        const QList<ReadingField> fields = recordFields(*blankRecord(mode));
        for (const ReadingField &field : fields) {
            if (!names.contains(field.name)) {
                names << field.name;
                all << ReadingField{field.name, QVariant(), field.quantity, QString(), QString()};
            }
        }
    }
    return all;
}

QStringList ReadingFields::allCellKeys()
{
    QStringList keys;
    for (int mode = 0; mode < ModelSet::ModeCount; ++mode) {
        const QStringList modeKeys = ModelSet::columnKeys(mode);
        // Starts at 1 to drop "No.", as read() skips column 0; "RES" appears once, at IR's
        // position.
        for (int i = 1; i < modeKeys.size(); ++i) {
            if (!keys.contains(modeKeys.at(i)))
                keys << modeKeys.at(i);
        }
    }
    return keys;
}

QList<ReadingField> ReadingFields::fields(const DMMData &record)
{
    return recordFields(record);
}

JournalReading ReadingFields::journalReading(const DMMData &record, bool stored, bool recorded)
{
    JournalReading reading;
    // Time is kept as epoch milliseconds plus the offset in seconds, which record() combines back
    // into a QDateTime.
    reading.msecs = record.dateTime.toMSecsSinceEpoch();
    reading.utcOffset = record.dateTime.offsetFromUtc();
    reading.mode = int(record.mode);
    reading.stored = stored;
    reading.recorded = recorded;
    // An unknown mode keeps its number but gets no fields.
    if (isMode(record.mode))
        reading.fields = recordFields(record);
    return reading;
}

QSharedPointer<DMMData> ReadingFields::record(const JournalReading &reading)
{
    // Checked first so blankRecord's RES fallback never stands in for an unknown mode.
    if (!isMode(reading.mode))
        return {};
    QSharedPointer<DMMData> out = blankRecord(reading.mode);
    out->dateTime =
        QDateTime::fromMSecsSinceEpoch(reading.msecs, Qt::OffsetFromUTC, reading.utcOffset);
    FieldReader reader;
    for (const ReadingField &field : reading.fields)
        reader.byName.insert(field.name, &field);
    // Only members named in the fields are overwritten; the rest keep the blank record's defaults.
    visitRecord(reader, *out);
    return out;
}

QJsonObject ReadingFields::jsonObject(const Reading &reading)
{
    QJsonObject object;
    // The typed fields go at the object's top level beside these keys, and the table cells nest
    // under "table".
    object.insert(QStringLiteral("time"), reading.time);
    object.insert(QStringLiteral("source"),
                  reading.stored ? QStringLiteral("stored") : QStringLiteral("live"));
    object.insert(QStringLiteral("mode"), reading.mode);
    for (const ReadingField &field : reading.fields) {
        // A quantity becomes a nested object so its unit and shown text travel with the number.
        if (field.quantity) {
            QJsonObject quantity;
            quantity.insert(QStringLiteral("value"), jsonValue(field.value));
            quantity.insert(QStringLiteral("unit"), field.unit);
            quantity.insert(QStringLiteral("text"), field.text);
            object.insert(field.name, quantity);
        } else {
            object.insert(field.name, jsonValue(field.value));
        }
    }
    QJsonObject cells;
    for (const auto &cell : reading.cells)
        cells.insert(cell.first, cell.second);
    object.insert(QStringLiteral("table"), cells);
    return object;
}
