#ifndef TESTRECOGNISER_H
#define TESTRECOGNISER_H

#include "insulationtest.h"

#include <QList>
#include <QSharedPointer>

#include <optional>

// Finds the insulation tests in a stream of records. Live readings of the
// timed modes (IR, Time, PI, DAR, COMP) make up tests: a test starts when the
// tester's testing flag goes on or its elapsed time starts again, and ends
// when the flag goes off, the time restarts, a reading of another mode
// arrives or finish() is called. Each stored PI or DAR record is a test of
// its own. Readings of the other modes only end a running test.
//
// A plain object without threads: call it from one thread at a time. It
// keeps the readings of the tests it found, about 24 bytes per reading.
class TestRecogniser
{
public:
    void addLive(const DMMData &record);
    void addStored(const DMMData &record);
    // Closes a running test as unfinished (end of a capture or a session).
    void finish();

    // The tests found and closed, oldest first.
    const QList<InsulationTest> &tests() const { return m_tests; }
    // The test running now, if any.
    const std::optional<InsulationTest> &running() const { return m_running; }
    // Bumped whenever tests() or running() changes.
    quint64 revision() const { return m_revision; }
    void clear();

    // The resistance of a value box in megohms, if its unit is one of the
    // tester's resistance units and its value a number.
    static std::optional<double> megohms(const ValueBox &box);
    // Seconds of a packed tester time (minutes in the high byte).
    static double packedSeconds(quint16 packed);

private:
    void close(InsulationTest::End end);
    void startTest(const DMMData &record, double seconds);
    void takeResults(const DMMData &record, bool asSample);

    QList<InsulationTest> m_tests;
    std::optional<InsulationTest> m_running;
    double m_lastSeconds = 0.0;
    quint64 m_revision = 0;
};

#endif // TESTRECOGNISER_H
