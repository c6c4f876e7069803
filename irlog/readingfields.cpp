/*
 * Turns one decoded meter record into a Reading: its ISO time, its source, its mode name, a typed
 * field list chosen by the record's mode, and the cells the window's table model shows for it.
 * read() first puts the record alone into the ModelSet's table model for its mode and source,
 * copies row 0's columns keyed by their KeyRole header, clears the model again, and only then
 * builds the typed fields. The field builders nest: IR fields are the base, time fields add times
 * to them, and PI and DAR add a second resistance on top. allFields and allCellKeys walk every
 * mode once and give the union of names in first-seen order, so a writer has its columns before
 * any reading arrives.
 */
#include "readingfields.h"

#include "datamodel.h"
#include "modelset.h"
#include "timebox.h"

#include <cmath>

namespace {

// A NaN or infinite value becomes an invalid QVariant, which the CSV writer turns into an empty
// cell, while the unit and text are still kept.
void box(QList<ReadingField> &out, const char *name, const ValueBox &b)
{
    // A reading the tester could not give has no number.
    const QVariant number = std::isfinite(b.value) ? QVariant(b.value) : QVariant();
    out << ReadingField{QString::fromLatin1(name), number, true, b.unit, b.text};
}

// An integer box always carries a number; its value is cast to int whatever the box's own type is.
void box(QList<ReadingField> &out, const char *name, const ValueBoxInt &b)
{
    out << ReadingField{QString::fromLatin1(name), QVariant(int(b.value)), true, b.unit, b.text};
}

// Plain fields have quantity false, so a writer gives them one column and no unit or text.
void plain(QList<ReadingField> &out, const char *name, const QVariant &value)
{
    out << ReadingField{QString::fromLatin1(name), value, false, QString(), QString()};
}

// Packed test times ("hh:ll" on the tester) travel as their shown text.
void time(QList<ReadingField> &out, const char *name, quint16 packed)
{
    // The packed word goes through TimeBox's conversion, so these fields hold text rather than a
    // number.
    plain(out, name, TimeBox::convertString(packed));
}

// The other builders call this one first, so every mode that shares the IR fields lists them under
// the same names and in the same order.
void irFields(QList<ReadingField> &out, const DMMDataIR &r)
{
    box(out, "res", r.res);
    plain(out, "res_over_range", r.overRange);
    box(out, "current", r.current);
    box(out, "vset", r.vset);
    box(out, "vout", r.vout);
    box(out, "dar", r.dar);
    box(out, "pi", r.pi);
    plain(out, "indicator1", r.indicator1);
    plain(out, "indicator2", r.indicator2);
    time(out, "test_time", r.testTime);
}

void timeFields(QList<ReadingField> &out, const DMMDataTime &r)
{
    // Passing r here needs DMMDataTime to be a DMMDataIR, and the call puts the IR fields ahead of
    // the two times.
    irFields(out, r);
    time(out, "elapsed_time", r.elapsedTime);
    time(out, "set_time", r.setTime);
}

void piDarFields(QList<ReadingField> &out, const DMMDataPIDAR &r)
{
    // Shared by PI and DAR; each mode then appends its own ratio after these.
    timeFields(out, r);
    box(out, "res2", r.res2);
    plain(out, "res2_over_range", r.res2OverRange);
    time(out, "set_time2", r.setTime2);
}

// Every field of the record, by mode. The record's class always matches its
// mode, so the casts are safe.
QList<ReadingField> recordFields(const DMMData &d)
{
    QList<ReadingField> out;
    // Every mode's list starts with these two fields.
    plain(out, "testing", d.testing);
    plain(out, "aux_word", int(d.auxWord));
    // A mode outside these cases adds nothing, so its list holds only the two common fields.
    switch (d.mode) {
    case DMMData::dmIR:
        irFields(out, static_cast<const DMMDataIR &>(d));
        break;
    case DMMData::dmTime:
        timeFields(out, static_cast<const DMMDataTime &>(d));
        break;
    case DMMData::dmPI: {
        const auto &r = static_cast<const DMMDataPI &>(d);
        piDarFields(out, r);
        box(out, "pi_ratio", r.piRatio);
        break;
    }
    case DMMData::dmDAR: {
        const auto &r = static_cast<const DMMDataDAR &>(d);
        piDarFields(out, r);
        box(out, "dar_ratio", r.darRatio);
        break;
    }
    case DMMData::dmCOMP: {
        const auto &r = static_cast<const DMMDataCOMP &>(d);
        irFields(out, r);
        box(out, "comp_limit", r.compLimit);
        plain(out, "comp_result", int(r.compResult));
        break;
    }
    case DMMData::dmCAP: {
        const auto &r = static_cast<const DMMDataCAP &>(d);
        // CAP does not build on the IR fields, yet its "vset" has the same name as IR's, so
        // allFields keeps one vset column for both modes.
        box(out, "cap", r.cap);
        box(out, "vset", r.vset);
        plain(out, "over_range", r.overRange);
        plain(out, "under_range", r.underRange);
        break;
    }
    case DMMData::dmVOLT: {
        const auto &r = static_cast<const DMMDataVOLT &>(d);
        box(out, "volt", r.volt);
        plain(out, "coupling", r.coupling);
        plain(out, "negative", int(r.negative));
        plain(out, "low", r.low);
        plain(out, "overload", r.overload);
        break;
    }
    case DMMData::dmRES: {
        const auto &r = static_cast<const DMMDataRES &>(d);
        // "res" and "over_range" repeat names already used by IR and CAP, so RES readings fill
        // those shared columns instead of adding new ones.
        box(out, "res", r.res);
        plain(out, "over_range", r.overRange);
        break;
    }
    }
    return out;
}

QSharedPointer<DMMData> blankRecord(int mode)
{
    // Any mode number not listed here gets a RES record.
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
    // Accepts the closed range from dmIR to dmRES; read() uses it to keep unknown mode numbers
    // away from the table models.
    return mode >= DMMData::dmIR && mode <= DMMData::dmRES;
}

} // namespace

ReadingFields::ReadingFields(ModelSet *models) : m_models(models) {}

QString ReadingFields::isoTime(const QDateTime &time)
{
    // Example: an offset of 3600 s gives 60 minutes and "+01:00"; -16200 s gives -270 minutes,
    // magnitude 270, and "-04:30".
    const int offset = time.offsetFromUtc() / 60;
    const int magnitude = std::abs(offset);
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

Reading ReadingFields::read(const QSharedPointer<DMMData> &record, bool stored) const
{
    Reading reading;
    // Set before the null check, so even an empty reading says whether it came from live or stored
    // data.
    reading.stored = stored;
    if (!record)
        return reading;
    reading.time = isoTime(record->dateTime);
    if (!isMode(record->mode)) {
        // An unknown mode gives its number as text and leaves fields and cells empty.
        reading.mode = QString::number(int(record->mode));
        return reading;
    }
    reading.mode = DataModel::modeName(record->mode);
    // The table formats first: it normalises value boxes the tester could not fill.
    DataModel *model =
        stored ? m_models->storedModel(record->mode) : m_models->liveModel(record->mode);
    // Clearing first makes the record row 0; clearing afterwards leaves the shared model empty
    // until the next call.
    model->clear();
    model->addData(record);
    // Column 0 is the table's row number, which means nothing outside the window.
    for (int column = 1; column < model->columnCount(); ++column) {
        const QString key =
            model->headerData(column, Qt::Horizontal, DataModel::KeyRole).toString();
        // Each cell is the displayed text of row 0, keyed by the header's untranslated KeyRole
        // name.
        reading.cells << qMakePair(key, model->data(model->index(0, column)).toString());
    }
    model->clear();
    // Built after the table pass, so the fields carry any normalisation that addData made to the
    // record's value boxes.
    reading.fields = recordFields(*record);
    return reading;
}

QList<ReadingField> ReadingFields::allFields()
{
    QList<ReadingField> all;
    QStringList names;
    for (int mode = 0; mode < ModelSet::ModeCount; ++mode) {
        // Example: IR adds "res" first; when the RES mode yields "res" again, it is skipped, so
        // column order is the order of first appearance.
        const QList<ReadingField> fields = recordFields(*blankRecord(mode));
        for (const ReadingField &field : fields) {
            if (!names.contains(field.name)) {
                names << field.name;
                // Only name and quantity are kept; value, unit and text are emptied, because the
                // list describes columns rather than one reading.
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
        // Starting at 1 skips the row-number column, matching what read() copies.
        for (int i = 1; i < modeKeys.size(); ++i) {
            if (!keys.contains(modeKeys.at(i)))
                keys << modeKeys.at(i);
        }
    }
    return keys;
}
