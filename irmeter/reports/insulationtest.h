#ifndef INSULATIONTEST_H
#define INSULATIONTEST_H

#include "dmmdata.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// One reading of an insulation test's curve: seconds since the test started
// and the resistance in megohms. An over-range reading is a lower bound.
struct TestSample
{
    double seconds = 0.0;
    double megohms = 0.0;
    bool overRange = false;
};

// A resistance in megohms, possibly only a lower bound (over range).
struct Resistance
{
    double megohms = 0.0;
    bool overRange = false;
};

// One insulation test the tester ran, found in the live readings of a timed
// mode or taken from one stored PI or DAR record.
struct InsulationTest
{
    enum class Source { Live, Stored };
    // How the test came to its end.
    enum class End {
        Completed,   // ran its set time, or the tester ended it with its result
        Stopped,     // the testing flag went off before the set time
        Restarted,   // the elapsed time started again: a new test began
        ModeChanged, // a reading of another mode arrived
        Unfinished,  // the readings ended while the test still ran
    };

    Source source = Source::Live;
    DMMData::DataMode mode = DMMData::dmIR;
    // Live: the time the tester started (first reading less its elapsed
    // time). Stored: when the record was received.
    QDateTime start;
    End end = End::Unfinished;
    int setVoltage = 0;      // V
    int outputVoltage = 0;   // V, at the last reading
    double setSeconds = 0.0; // set test time (Time, PI, DAR), 0 when none
    double durationSeconds = 0.0;
    QVector<TestSample> samples; // live tests only, in arrival order

    std::optional<Resistance> finalResistance;
    QString leakageCurrent; // text and unit as the tester sent them
    double leakageMicroamps = 0.0;
    // The ratios the tester itself reported (PI and DAR tests, and IR tests
    // whose readings carry them).
    std::optional<double> testerDar;
    std::optional<double> testerPi;
    // The two resistances of a PI or DAR record: RES1 at the first set time
    // (10 min for PI, 60 s for DAR) and RES2 at the second (1 min, 30 s).
    std::optional<Resistance> res1;
    std::optional<Resistance> res2;
};

#endif // INSULATIONTEST_H
