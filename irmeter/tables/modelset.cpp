/*
 * Builds and owns, for each measurement mode, the column list and the live and stored table models
 * that share it. The Modes table, indexed by mode, gives each mode's column keys after the three
 * shared ones and the factories of its two models. The constructor walks it once, making one
 * Column per key with a translated title. columnKeys is static, so the keys are available without
 * a ModelSet. The accessors return null or an empty list for a number that is no mode.
 */
#include "modelset.h"

#include "datamodelcap.h"
#include "datamodelcomp.h"
#include "datamodeldar.h"
#include "datamodelir.h"
#include "datamodelpi.h"
#include "datamodelres.h"
#include "datamodelstoredcap.h"
#include "datamodelstoredcomp.h"
#include "datamodelstoreddar.h"
#include "datamodelstoredir.h"
#include "datamodelstoredpi.h"
#include "datamodelstoredres.h"
#include "datamodelstoredtime.h"
#include "datamodelstoredvolt.h"
#include "datamodeltime.h"
#include "datamodelvolt.h"

#include <QCoreApplication>

#include <vector>

namespace {

// Translation context of every header text below; titleFor translates in it.
const char *const Context = "TemplateWindow";

// Header source texts, each marked once for the translation tools.
const char *const No = QT_TRANSLATE_NOOP("TemplateWindow", "No.");
const char *const DateTime = QT_TRANSLATE_NOOP("TemplateWindow", "Date/Time");
const char *const ModeKey = QT_TRANSLATE_NOOP("TemplateWindow", "Mode");
const char *const Res = QT_TRANSLATE_NOOP("TemplateWindow", "RES");
const char *const Res1 = QT_TRANSLATE_NOOP("TemplateWindow", "RES1");
const char *const Res2 = QT_TRANSLATE_NOOP("TemplateWindow", "RES2");
const char *const ResComp = QT_TRANSLATE_NOOP("TemplateWindow", "RES-COMP");
const char *const Result = QT_TRANSLATE_NOOP("TemplateWindow", "Result");
const char *const Lc = QT_TRANSLATE_NOOP("TemplateWindow", "LC");
const char *const VSet = QT_TRANSLATE_NOOP("TemplateWindow", "V-Set");
const char *const VOut = QT_TRANSLATE_NOOP("TemplateWindow", "V-Out");
const char *const Dar = QT_TRANSLATE_NOOP("TemplateWindow", "DAR");
const char *const Pi = QT_TRANSLATE_NOOP("TemplateWindow", "PI");
const char *const Time = QT_TRANSLATE_NOOP("TemplateWindow", "Time");
const char *const TimeSet = QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set");
const char *const TimeSet1 = QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set1");
const char *const TimeSet2 = QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set2");
const char *const Cap = QT_TRANSLATE_NOOP("TemplateWindow", "CAP");
const char *const Volt = QT_TRANSLATE_NOOP("TemplateWindow", "VOLT");
// The coupling column is keyed "AC/DC" but its header is translated from
// "ACDC", so the untranslated header reads "ACDC".
const char *const CouplingKey = "AC/DC";
const char *const CouplingTitle = QT_TRANSLATE_NOOP("TemplateWindow", "ACDC");

using ModelFactory = DataModel *(*)(QList<Column *> columns, QObject *parent);

// One instance per model class, so the Modes table can hold plain function pointers that each
// build a model from a column list and a parent.
template <typename Model> DataModel *create(QList<Column *> columns, QObject *parent)
{
    return new Model(columns, parent);
}

// What each mode's tables are made of: the header keys that follow the
// shared No., Date/Time and Mode columns, and the live and the stored model.
struct ModeTables
{
    std::vector<const char *> keys;
    ModelFactory live;
    ModelFactory stored;
};

// In DMMData::DataMode order, dmIR first.
const ModeTables Modes[ModelSet::ModeCount] = {
    {{Res, Lc, VSet, VOut, Dar, Pi, Time}, create<DataModelIR>, create<DataModelStoredIR>},
    {{Res, Time, TimeSet, Lc, VSet, VOut}, create<DataModelTime>, create<DataModelStoredTime>},
    {{Res1, Res2, Pi, Time, TimeSet1, TimeSet2, Lc, VSet, VOut},
     create<DataModelPI>,
     create<DataModelStoredPI>},
    {{Res1, Res2, Dar, Time, TimeSet1, TimeSet2, Lc, VSet, VOut},
     create<DataModelDAR>,
     create<DataModelStoredDAR>},
    {{ResComp, Res, Result, Lc, VSet, VOut}, create<DataModelCOMP>, create<DataModelStoredCOMP>},
    {{Cap, VSet}, create<DataModelCAP>, create<DataModelStoredCAP>},
    {{Volt, CouplingKey}, create<DataModelVOLT>, create<DataModelStoredVOLT>},
    {{Res}, create<DataModelRES>, create<DataModelStoredRES>},
};

// Translates a header key; every key but the coupling one is its own source text, so "RES" looks
// up "RES" while "AC/DC" looks up "ACDC".
QString titleFor(const QString &key)
{
    const QByteArray source =
        key == QLatin1String(CouplingKey) ? QByteArray(CouplingTitle) : key.toUtf8();
    return QCoreApplication::translate(Context, source.constData());
}

// Accepts exactly dmIR to dmRES, the range the per-mode lists are indexed over.
bool isMode(int mode)
{
    return mode >= DMMData::dmIR && mode <= DMMData::dmRES;
}

} // namespace

// A mode's keys in column order: No., Date/Time, Mode, then the mode's own; CAP gives five (No.,
// Date/Time, Mode, CAP, V-Set) and IR gives ten. An unknown mode gets an empty list.
QStringList ModelSet::columnKeys(int mode)
{
    if (!isMode(mode))
        return QStringList();
    QStringList keys;
    for (const char *key : {No, DateTime, ModeKey})
        keys << QString::fromUtf8(key);
    for (const char *key : Modes[mode].keys)
        keys << QString::fromUtf8(key);
    return keys;
}

ModelSet::ModelSet(QObject *parent) : QObject(parent)
{
    // The position in m_columns, m_live and m_stored is the mode, since all three are appended in
    // mode order.
    for (int mode = 0; mode < ModeCount; ++mode) {
        QList<Column *> list;
        const QStringList keys = columnKeys(mode);
        for (const QString &key : keys)
            list << new Column{titleFor(key), key};
        m_columns << list;
        // Both models receive the same Column pointers, which this set owns and deletes.
        m_live << Modes[mode].live(list, this);
        m_stored << Modes[mode].stored(list, this);
    }
}

// The models are children of this object, but deleting them here removes them from its children,
// so ~QObject does not delete them again.
ModelSet::~ModelSet()
{
    // Models may still be asked for headers while they are torn down, so they
    // go before the columns they point at.
    qDeleteAll(m_live);
    qDeleteAll(m_stored);
    m_live.clear();
    m_stored.clear();
    for (const QList<Column *> &list : qAsConst(m_columns))
        qDeleteAll(list);
}

DataModel *ModelSet::liveModel(int mode) const
{
    // Null for a number outside dmIR..dmRES; otherwise the model made for that mode in the
    // constructor.
    return isMode(mode) ? m_live.at(mode) : nullptr;
}

DataModel *ModelSet::storedModel(int mode) const
{
    return isMode(mode) ? m_stored.at(mode) : nullptr;
}

QList<Column *> ModelSet::columns(int mode) const
{
    // A copy of the list; the Column objects in it stay owned by the set and die with it.
    return isMode(mode) ? m_columns.at(mode) : QList<Column *>();
}
