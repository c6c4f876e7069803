#include "framelayouts.h"

#include "layoutinterpreter.h"

#include <algorithm>
#include <type_traits>

// Every offset counts from the frame's first header byte: 4 is the type byte,
// 5 the mode byte, the fields follow. Rows are applied in order, so status
// codes come after the reading whose text they replace.

namespace {

using K = FieldKind;
using U = FixedUnit;

// Status codes and bytes whose meaning is more than a flag.

void indicators(DMMDataIR &d, quint8 code)
{
    d.indicator1 = code == 1;
    d.indicator2 = code == 2;
}

void capStatus(DMMDataCAP &d, quint8 code)
{
    if (code == 2) {
        d.overRange = true;
    } else if (code == 1) {
        d.underRange = true;
        d.cap.text = QStringLiteral("LO");
    }
}

void resStatus(DMMDataRES &d, quint8 code)
{
    if (code == 2)
        d.res.text = QStringLiteral("OL");
    else if (code == 3)
        d.res.text = QStringLiteral("LO");
    else if (code == 1)
        d.res.text = QStringLiteral("----");
}

void coupling(DMMDataVOLT &d, quint8 code)
{
    d.coupling = code != 0 ? QStringLiteral("DC") : QStringLiteral("AC");
}

// Kept as received; with DC coupling a non-zero value negates the reading.
void polarity(DMMDataVOLT &d, quint8 code)
{
    d.negative = code;
    if (d.coupling == QLatin1String("DC") && d.negative != 0) {
        d.volt.value = -d.volt.value;
        // The text follows the negated value, so a raw negative number does
        // not end up as "--n"; zero keeps its sign as "-0".
        d.volt.text = d.volt.value == 0.0 ? QStringLiteral("-0") : QString::number(d.volt.value);
    }
}

void voltStatus(DMMDataVOLT &d, quint8 code)
{
    if (code == 1) {
        d.low = true;
        d.volt.text = QStringLiteral("LO");
    } else if (code == 2) {
        d.overload = true;
        d.volt.text = QStringLiteral("OL");
    }
}

// One row per field: offset, kind, the record member it fills (or the
// function that applies a status code) and a fixed unit where there is one.
// clang-format off

// ---- Starts shared by several layouts ----

// Current, set and output voltage, resistance, offsets 6 to 19: the start of
// the live IR, Time, PI and DAR layouts and of the stored IR and Time layouts.
// In PI and DAR frames the resistance is RES1.
template <typename R>
constexpr Field<R> InsulationHead[] = {
    {6,   K::Reading,         &R::current},
    {10,  K::CurrentUnit,     &R::current},
    {11,  K::Int16,           &R::vset,           U::Volt},
    {13,  K::Int16,           &R::vout,           U::Volt},
    {15,  K::Reading,         &R::res},
    {19,  K::ResistanceUnit,  &R::res},
};

// Offsets 6 to 25 of the live and the stored COMP layout.
constexpr Field<DMMDataCOMP> CompHead[] = {
    {6,   K::Reading,         &DMMDataCOMP::current},
    {10,  K::CurrentUnit,     &DMMDataCOMP::current},
    {11,  K::Int16,           &DMMDataCOMP::vset,        U::Volt},
    {13,  K::Int16,           &DMMDataCOMP::vout,        U::Volt},
    {15,  K::Int32,           &DMMDataCOMP::compLimit},
    {19,  K::ResistanceUnit,  &DMMDataCOMP::compLimit},
    {20,  K::Reading,         &DMMDataCOMP::res},
    {24,  K::ResistanceUnit,  &DMMDataCOMP::res},
    {25,  K::Byte,            &DMMDataCOMP::compResult},
};

// ---- Live frames (type 2) ----

// After InsulationHead.
constexpr Field<DMMDataIR> LiveIR[] = {
    {20,  K::Word,            &DMMDataIR::auxWord},
    {22,  K::FlagNonZero,     &DMMDataIR::testing},
    {23,  K::FlagOne,         &DMMDataIR::overRange},
    {24,  K::Reading,         &DMMDataIR::dar},
    {28,  K::Reading,         &DMMDataIR::pi},
    {32,  K::Code,            indicators},
    {33,  K::Time,            &DMMDataIR::testTime},
};

// After InsulationHead.
constexpr Field<DMMDataTime> LiveTime[] = {
    {20,  K::Time,            &DMMDataTime::elapsedTime},
    {22,  K::Word,            &DMMDataTime::auxWord},
    {24,  K::FlagNonZero,     &DMMDataTime::testing},
    {25,  K::FlagOne,         &DMMDataTime::overRange},
    {26,  K::Time,            &DMMDataTime::setTime},
};

// After InsulationHead. PI and DAR share the layout; only the member of the
// ratio differs.
template <typename R, ValueBox R::*Ratio>
constexpr Field<R> LivePIDAR[] = {
    {20,  K::Reading,         &R::res2},
    {24,  K::ResistanceUnit,  &R::res2},
    {25,  K::Reading,         Ratio},
    {29,  K::Time,            &R::elapsedTime},
    {31,  K::Word,            &R::auxWord},
    {33,  K::FlagNonZero,     &R::testing},
    {34,  K::FlagOne,         &R::overRange},                      // RES1
    {35,  K::Time,            &R::setTime},
    {37,  K::Time,            &R::setTime2},
    {39,  K::FlagOne,         &R::res2OverRange},
};

// After CompHead.
constexpr Field<DMMDataCOMP> LiveCOMP[] = {
    {26,  K::Word,            &DMMDataCOMP::auxWord},
    {28,  K::FlagNonZero,     &DMMDataCOMP::testing},
    {29,  K::FlagOne,         &DMMDataCOMP::overRange},
};

constexpr Field<DMMDataCAP> LiveCAP[] = {
    {6,   K::Reading,      &DMMDataCAP::cap,      U::MicroFarad},
    {10,  K::Int16,        &DMMDataCAP::vset,     U::Volt},
    {12,  K::Word,         &DMMDataCAP::auxWord},
    {14,  K::FlagNonZero,  &DMMDataCAP::testing},
    {15,  K::Code,         capStatus},
};

// The voltage frame carries no testing flag; a voltage reading is always
// treated as a test in progress.
constexpr Field<DMMDataVOLT> LiveVOLT[] = {
    {6,   K::Volts,      &DMMDataVOLT::volt},
    {8,   K::Code,       coupling},
    {9,   K::Code,       polarity},
    {10,  K::Word,       &DMMDataVOLT::auxWord},
    {12,  K::Code,       voltStatus},
    {0,   K::AlwaysSet,  &DMMDataVOLT::testing},                     // no byte
};

// Byte 13 is not read.
constexpr Field<DMMDataRES> LiveRES[] = {
    {6,   K::Reading,  &DMMDataRES::res,        U::Ohm},
    {10,  K::FlagOne,  &DMMDataRES::overRange},
    {11,  K::FlagOne,  &DMMDataRES::testing},
    {12,  K::Code,     resStatus},
    {14,  K::Word,     &DMMDataRES::auxWord},
};

// ---- Stored frames (type 3): no auxWord, no set times, testing only in RES ----

// After InsulationHead.
constexpr Field<DMMDataIR> StoredIR[] = {
    {20,  K::FlagOne,         &DMMDataIR::overRange},
    {21,  K::Reading,         &DMMDataIR::dar},
    {25,  K::Reading,         &DMMDataIR::pi},
    {29,  K::Code,            indicators},
    {30,  K::Time,            &DMMDataIR::testTime},
};

// After InsulationHead.
constexpr Field<DMMDataTime> StoredTime[] = {
    {20,  K::Time,            &DMMDataTime::elapsedTime},
    {22,  K::FlagOne,         &DMMDataTime::overRange},
};

// Byte 30 is not read.
template <typename R, ValueBox R::*Ratio>
constexpr Field<R> StoredPIDAR[] = {
    {6,   K::Reading,         &R::current},
    {10,  K::CurrentUnit,     &R::current},
    {11,  K::Int16,           &R::vset,           U::Volt},
    {13,  K::Int16,           &R::vout,           U::Volt},
    {15,  K::FlagOne,         &R::overRange},                      // RES1
    {16,  K::Reading,         &R::res},                            // RES1
    {20,  K::ResistanceUnit,  &R::res},
    {21,  K::Reading,         &R::res2},
    {25,  K::ResistanceUnit,  &R::res2},
    {26,  K::Reading,         Ratio},
    {31,  K::Time,            &R::elapsedTime},
    {33,  K::FlagOne,         &R::res2OverRange},
};

// After CompHead.
constexpr Field<DMMDataCOMP> StoredCOMP[] = {
    {26,  K::FlagOne,         &DMMDataCOMP::overRange},
};

// The set voltage comes first here, unlike the live frame; bytes 8 and 9 are
// not read.
constexpr Field<DMMDataCAP> StoredCAP[] = {
    {6,   K::Int16,    &DMMDataCAP::vset,  U::Volt},
    {10,  K::Reading,  &DMMDataCAP::cap,   U::MicroFarad},
    {14,  K::Code,     capStatus},
};

constexpr Field<DMMDataVOLT> StoredVOLT[] = {
    {6,   K::Volts,  &DMMDataVOLT::volt},
    {8,   K::Code,   coupling},
    {9,   K::Code,   polarity},
    {10,  K::Code,   voltStatus},
};

constexpr Field<DMMDataRES> StoredRES[] = {
    {6,   K::Reading,  &DMMDataRES::res,        U::Ohm},
    {10,  K::FlagOne,  &DMMDataRES::overRange},
    {11,  K::FlagOne,  &DMMDataRES::testing},
    {12,  K::Code,     resStatus},
};

// clang-format on

// ---- From tables to layouts ----

// A layout made of the tables `Head` and `Rest`, applied in that order; all
// fill the same record class.
template <const auto &Head, const auto &...Rest>
QSharedPointer<DMMData> decodeWith(const FrameReader &frame, const QDateTime &stamp)
{
    using R = typename std::remove_cv_t<std::remove_reference_t<decltype(Head[0])>>::Record;
    QSharedPointer<R> record(new R);
    record->dateTime = stamp;
    LayoutInterpreter::fill(*record, Head, frame);
    (LayoutInterpreter::fill(*record, Rest, frame), ...);
    return record;
}

template <const auto &...Parts> constexpr FrameLayout layoutOf()
{
    static_assert((LayoutInterpreter::fits(Parts) && ...), "a row's target does not suit its kind");
    return {std::max({LayoutInterpreter::minSize(Parts)...}), &decodeWith<Parts...>};
}

// Indexed by the mode byte, DMMData::DataMode.
constexpr FrameLayout Live[] = {
    layoutOf<InsulationHead<DMMDataIR>, LiveIR>(),
    layoutOf<InsulationHead<DMMDataTime>, LiveTime>(),
    layoutOf<InsulationHead<DMMDataPI>, LivePIDAR<DMMDataPI, &DMMDataPI::piRatio>>(),
    layoutOf<InsulationHead<DMMDataDAR>, LivePIDAR<DMMDataDAR, &DMMDataDAR::darRatio>>(),
    layoutOf<CompHead, LiveCOMP>(),
    layoutOf<LiveCAP>(),
    layoutOf<LiveVOLT>(),
    layoutOf<LiveRES>(),
};

constexpr FrameLayout Stored[] = {
    layoutOf<InsulationHead<DMMDataIR>, StoredIR>(),
    layoutOf<InsulationHead<DMMDataTime>, StoredTime>(),
    layoutOf<StoredPIDAR<DMMDataPI, &DMMDataPI::piRatio>>(),
    layoutOf<StoredPIDAR<DMMDataDAR, &DMMDataDAR::darRatio>>(),
    layoutOf<CompHead, StoredCOMP>(),
    layoutOf<StoredCAP>(),
    layoutOf<StoredVOLT>(),
    layoutOf<StoredRES>(),
};

constexpr int ModeCount = int(sizeof Live / sizeof Live[0]);
static_assert(ModeCount == DMMData::dmRES + 1, "one live layout per mode");
static_assert(sizeof Stored / sizeof Stored[0] == sizeof Live / sizeof Live[0],
              "one stored layout per mode");

} // namespace

const FrameLayout *FrameLayouts::live(int mode)
{
    return mode >= 0 && mode < ModeCount ? &Live[mode] : nullptr;
}

const FrameLayout *FrameLayouts::stored(int mode)
{
    return mode >= 0 && mode < ModeCount ? &Stored[mode] : nullptr;
}
