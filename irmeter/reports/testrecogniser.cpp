/*
 * Turns a stream of tester records into InsulationTest entries. addLive drives a small state
 * machine: m_running holds the open test and m_lastSeconds the last elapsed time taken into it.
 * Each live record either starts a test through startTest, adds its values through takeResults, or
 * ends the test through close(), which moves it into m_tests. addStored builds one finished test
 * per stored PI or DAR record directly. Every change bumps m_revision. finish() has to be called
 * at the end of a capture, or the last test stays in running().
 */
#include "testrecogniser.h"

#include <cmath>

namespace {

// Maps a unit text to the multiplier that brings its value to megohms or microamps.
struct UnitFactor
{
    const char16_t *unit;
    double factor;
};

// The tester's resistance units in megohms and current units in microamps.
constexpr UnitFactor ResistanceUnits[] = {{u"M\u03a9", 1.0}, {u"G\u03a9", 1e3}, {u"T\u03a9", 1e6}};
// Examples: 250 nA becomes 0.25 µA and 1.2 mA becomes 1200 µA.
constexpr UnitFactor CurrentUnits[] = {{u"nA", 1e-3}, {u"uA", 1.0}, {u"mA", 1e3}};

// Returns the value times the factor of the first row whose unit equals the box's unit exactly. A
// non-finite value, or a unit not in the table (a different case included), gives no value.
template <size_t N> std::optional<double> scaled(const ValueBox &box, const UnitFactor (&table)[N])
{
    if (!std::isfinite(box.value))
        return std::nullopt;
    for (const UnitFactor &row : table) {
        if (box.unit == QString::fromUtf16(row.unit))
            return box.value * row.factor;
    }
    return std::nullopt;
}

// Only these modes make up live tests. A reading of any other mode only ends a running test.
bool isTimedMode(DMMData::DataMode mode)
{
    switch (mode) {
    case DMMData::dmIR:
    case DMMData::dmTime:
    case DMMData::dmPI:
    case DMMData::dmDAR:
    case DMMData::dmCOMP:
        return true;
    default:
        return false;
    }
}

// COMP readings carry no running time; their time comes from the clock.
bool hasTesterClock(DMMData::DataMode mode)
{
    return mode != DMMData::dmCOMP;
}

std::optional<double> ratioOf(const ValueBox &box)
{
    // A ratio of zero or below, or one that is not finite, counts as not reported. Callers
    // therefore never overwrite a stored ratio with it.
    if (!std::isfinite(box.value) || box.value <= 0.0)
        return std::nullopt;
    return box.value;
}

} // namespace

std::optional<double> TestRecogniser::megohms(const ValueBox &box)
{
    return scaled(box, ResistanceUnits);
}

double TestRecogniser::packedSeconds(quint16 packed)
{
    // Example: 0x0A1E has 10 in the high byte and 30 in the low byte, so 10 × 60 + 30 = 630 s.
    return double(packed >> 8) * 60.0 + double(packed & 0xFF);
}

void TestRecogniser::clear()
{
    // Drops the closed tests and the running one. The revision is bumped even when nothing was
    // held.
    m_tests.clear();
    m_running.reset();
    m_lastSeconds = 0.0;
    ++m_revision;
}

void TestRecogniser::finish()
{
    if (m_running)
        close(InsulationTest::End::Unfinished);
}

void TestRecogniser::close(InsulationTest::End end)
{
    // Callers only reach this while a test runs. The test is moved into the list and the slot is
    // emptied.
    m_running->end = end;
    m_tests.append(std::move(*m_running));
    m_running.reset();
    ++m_revision;
}

void TestRecogniser::startTest(const DMMData &record, double seconds)
{
    InsulationTest test;
    test.mode = record.mode;
    // The start is backdated by the elapsed time. Example: a reading at 10:00:30 with 30 s elapsed
    // gives a start of 10:00:00. An invalid time stays invalid.
    test.start = record.dateTime.isValid() ? record.dateTime.addMSecs(-qint64(seconds * 1000.0))
                                           : record.dateTime;
    m_running = std::move(test);
    // Seeds the restart check in addLive with the elapsed time of the first reading.
    m_lastSeconds = seconds;
    ++m_revision;
}

void TestRecogniser::addLive(const DMMData &record)
{
    // A reading of a non-timed mode cannot belong to a test. It closes any running one and is
    // otherwise dropped.
    if (!isTimedMode(record.mode)) {
        if (m_running)
            close(InsulationTest::End::ModeChanged);
        return;
    }
    // A timed reading of another mode closes the old test. The code below may then start a new
    // test with this same reading.
    if (m_running && m_running->mode != record.mode)
        close(InsulationTest::End::ModeChanged);

    // The resistance, current, voltages, over-range flag and IR time are read through the
    // DMMDataIR view of the record.
    const auto &ir = static_cast<const DMMDataIR &>(record);
    double seconds = 0.0;
    // Elapsed time comes from the IR test time, from the Time/PI/DAR elapsed time, or for COMP
    // from the wall clock since the test's start. COMP stays 0 when no test runs yet.
    if (record.mode == DMMData::dmIR) {
        seconds = packedSeconds(ir.testTime);
    } else if (hasTesterClock(record.mode)) {
        seconds = packedSeconds(static_cast<const DMMDataTime &>(record).elapsedTime);
    } else if (m_running && m_running->start.isValid() && record.dateTime.isValid()) {
        seconds = std::max(0.0, double(m_running->start.msecsTo(record.dateTime)) / 1000.0);
    }

    if (!m_running) {
        // With no test running, a reading whose testing flag is off comes from an idle tester and
        // is ignored.
        if (!record.testing)
            return;
        // A COMP test starts at 0 s, because its clock is measured from this first reading.
        startTest(record, hasTesterClock(record.mode) ? seconds : 0.0);
        takeResults(record, true);
        return;
    }

    if (record.testing) {
        // Elapsed time going backwards means the tester began a new test. Example: last 45 s, now
        // 3 s closes the old test as Restarted and starts a fresh one from this reading. COMP has
        // no tester clock, so it never restarts this way.
        if (hasTesterClock(record.mode) && seconds < m_lastSeconds) {
            close(InsulationTest::End::Restarted);
            startTest(record, seconds);
        }
        takeResults(record, true);
        // Updated after takeResults, so the next reading is compared against this one.
        m_lastSeconds = seconds;
        return;
    }

    // The testing flag went off. The reading that says so is the test's
    // result when it is not behind the test's time and still shows a
    // reading or a ratio; a tester back at rest shows neither.
    const bool inTime = !hasTesterClock(record.mode) || seconds >= m_lastSeconds;
    const std::optional<double> res = megohms(ir.res);
    // A positive resistance or an over-range flag counts as a result. For PI and DAR, a reported
    // ratio counts as well.
    bool carriesResult = (res && *res > 0.0) || ir.overRange;
    if (record.mode == DMMData::dmPI)
        carriesResult = carriesResult || ratioOf(static_cast<const DMMDataPI &>(record).piRatio);
    if (record.mode == DMMData::dmDAR)
        carriesResult = carriesResult || ratioOf(static_cast<const DMMDataDAR &>(record).darRatio);
    // Example: a PI test last at 599 s whose final reading at 600 s shows 1.2 GΩ keeps that
    // reading. A reading back at 0 s with nothing on it is not taken.
    if (inTime && carriesResult) {
        takeResults(record, true);
        m_lastSeconds = seconds;
    }
    InsulationTest::End end = InsulationTest::End::Completed;
    const bool ratioGiven = (record.mode == DMMData::dmPI && m_running->testerPi) ||
                            (record.mode == DMMData::dmDAR && m_running->testerDar);
    // A test with a set time that ended short of it is Stopped, unless the tester already reported
    // its PI or DAR ratio, which counts as a finished result. Example: set 600 s, last 312 s, no
    // ratio gives Stopped.
    if (m_running->setSeconds > 0.0 && m_lastSeconds < m_running->setSeconds && !ratioGiven)
        end = InsulationTest::End::Stopped;
    close(end);
}

void TestRecogniser::takeResults(const DMMData &record, bool asSample)
{
    // Only called while a test runs.
    InsulationTest &test = *m_running;
    const auto &ir = static_cast<const DMMDataIR &>(record);
    double seconds = 0.0;
    // The default branch covers Time, PI and DAR. Only these modes carry a set time, so setSeconds
    // is updated from each of their readings.
    switch (record.mode) {
    case DMMData::dmIR:
        seconds = packedSeconds(ir.testTime);
        break;
    case DMMData::dmCOMP:
        if (test.start.isValid() && record.dateTime.isValid())
            seconds = std::max(0.0, double(test.start.msecsTo(record.dateTime)) / 1000.0);
        break;
    default:
        seconds = packedSeconds(static_cast<const DMMDataTime &>(record).elapsedTime);
        test.setSeconds = packedSeconds(static_cast<const DMMDataTime &>(record).setTime);
        break;
    }

    // A reading without a recognised resistance unit adds no sample and leaves the earlier final
    // resistance in place.
    if (const std::optional<double> res = megohms(ir.res)) {
        if (asSample)
            test.samples.append({seconds, *res, ir.overRange});
        test.finalResistance = Resistance{*res, ir.overRange};
    }
    // The current text and its microamp value are replaced on every reading. A current whose unit
    // is not recognised counts as 0 µA.
    test.leakageCurrent = QStringLiteral("%1 %2").arg(ir.current.text.trimmed(), ir.current.unit);
    test.leakageMicroamps = scaled(ir.current, CurrentUnits).value_or(0.0);
    test.setVoltage = ir.vset.value;
    test.outputVoltage = ir.vout.value;
    // The maximum is kept, so a reading with a smaller time never shortens the duration.
    test.durationSeconds = std::max(test.durationSeconds, seconds);

    // IR readings may carry ratios. Only valid ones overwrite, so an earlier ratio survives later
    // readings that show none.
    if (record.mode == DMMData::dmIR) {
        if (const auto dar = ratioOf(ir.dar))
            test.testerDar = dar;
        if (const auto pi = ratioOf(ir.pi))
            test.testerPi = pi;
    } else if (record.mode == DMMData::dmPI || record.mode == DMMData::dmDAR) {
        const auto &pd = static_cast<const DMMDataPIDAR &>(record);
        if (const auto res = megohms(ir.res))
            test.res1 = Resistance{*res, ir.overRange};
        // RES2 is only taken when it is positive. Until then the second mark has no reading yet.
        if (const auto res2 = megohms(pd.res2); res2 && *res2 > 0.0)
            test.res2 = Resistance{*res2, pd.res2OverRange};
        if (record.mode == DMMData::dmPI) {
            if (const auto pi = ratioOf(static_cast<const DMMDataPI &>(record).piRatio))
                test.testerPi = pi;
        } else if (const auto dar = ratioOf(static_cast<const DMMDataDAR &>(record).darRatio)) {
            test.testerDar = dar;
        }
    }
    ++m_revision;
}

void TestRecogniser::addStored(const DMMData &record)
{
    // Stored records of other modes make no test.
    if (record.mode != DMMData::dmPI && record.mode != DMMData::dmDAR)
        return;
    const auto &pd = static_cast<const DMMDataPIDAR &>(record);
    InsulationTest test;
    test.source = InsulationTest::Source::Stored;
    test.mode = record.mode;
    test.start = record.dateTime;
    test.end = InsulationTest::End::Completed;
    test.setVoltage = pd.vset.value;
    test.outputVoltage = pd.vout.value;
    // A stored test has no samples. Its duration is the record's elapsed time.
    test.durationSeconds = packedSeconds(pd.elapsedTime);
    test.leakageCurrent = QStringLiteral("%1 %2").arg(pd.current.text.trimmed(), pd.current.unit);
    test.leakageMicroamps = scaled(pd.current, CurrentUnits).value_or(0.0);
    if (const auto res = megohms(pd.res)) {
        test.res1 = Resistance{*res, pd.overRange};
        // The final resistance of a stored test is RES1, the reading at the later mark.
        test.finalResistance = test.res1;
    }
    // Unlike the live path, RES2 is taken here whenever its unit is recognised, even at zero.
    if (const auto res2 = megohms(pd.res2))
        test.res2 = Resistance{*res2, pd.res2OverRange};
    if (record.mode == DMMData::dmPI)
        test.testerPi = ratioOf(static_cast<const DMMDataPI &>(record).piRatio);
    else
        test.testerDar = ratioOf(static_cast<const DMMDataDAR &>(record).darRatio);
    m_tests.append(std::move(test));
    ++m_revision;
}
