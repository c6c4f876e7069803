// Starts and stops one controller many thousands of times, with idle pools,
// with a command in flight that nobody answers, and with answers from another
// thread racing every stop. A lost stop request leaves stop() waiting for a
// pump that never ends; the watchdog then aborts the run with a message naming
// the cycle instead of letting it hang. Built against both revisions.
#include "commandctrl.h"

#include "watchdog.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>

#ifndef STRESS_CYCLES
#define STRESS_CYCLES 20000
#endif

namespace {

enum class Load { IdlePools, UnansweredCommand, RacingAnswers };

QSharedPointer<Command> cmd(const char *text, int timeout)
{
    return QSharedPointer<Command>::create(QByteArray(text), true, timeout, QVariant());
}

// Spins (without the event loop) until the pump waits for an answer, for at
// most the given time; the caller goes on either way.
void waitUntilWaiting(const CommandCtrl &ctrl, int ms)
{
    QElapsedTimer t;
    t.start();
    while (ctrl.result() != Pump::Waiting && t.elapsed() < ms)
        std::this_thread::yield();
}

// Busy-waits: finer than a sleep, so the stops sweep the worker's start-up.
void spinMicroseconds(int us)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {
    }
}

// Calls response(Answered) from a thread of its own until destroyed.
class Answerer
{
public:
    Answerer(CommandCtrl &ctrl, bool active) : m_running(active)
    {
        m_thread = std::thread([this, &ctrl] {
            while (m_running) {
                ctrl.response(Pump::Answered);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    ~Answerer()
    {
        m_running = false;
        m_thread.join();
    }

private:
    std::atomic<bool> m_running;
    std::thread m_thread;
};

} // namespace

Q_DECLARE_METATYPE(Load)

class TestStartStopStress : public QObject
{
    Q_OBJECT
private slots:
    void startStopPairs_data()
    {
        // The rows share STRESS_CYCLES pairs between them.
        QTest::addColumn<Load>("load");
        QTest::addColumn<int>("cycles");
        const int all = STRESS_CYCLES;
        QTest::newRow("idle pools") << Load::IdlePools << all * 2 / 5;
        QTest::newRow("unanswered command in flight") << Load::UnansweredCommand << all * 3 / 10;
        QTest::newRow("answers racing the stop")
            << Load::RacingAnswers << all - all * 2 / 5 - all * 3 / 10;
    }

    void startStopPairs()
    {
        QFETCH(Load, load);
        QFETCH(int, cycles);

        CommandCtrl ctrl;
        ctrl.setInterval(1);
        QSignalSpy started(&ctrl, &CommandCtrl::started);
        QSignalSpy stoped(&ctrl, &CommandCtrl::stoped);
        QSignalSpy timeout(&ctrl, &CommandCtrl::communicationTimeout);
        if (load != Load::IdlePools)
            ctrl.add(cmd("L", 600000), Pump::Loop);

        std::atomic<int> cycle{0};
        std::atomic<bool> inStop{false};
        Watchdog watchdog(std::chrono::seconds(60), [&] {
            return QByteArray("cycle ") + QByteArray::number(cycle.load()) + " of " +
                   QByteArray::number(cycles) + (inStop ? ", inside stop()" : ", outside stop()") +
                   ", result " + QByteArray::number(int(ctrl.result()));
        });

        QElapsedTimer elapsed;
        elapsed.start();
        {
            Answerer answerer(ctrl, load == Load::RacingAnswers);
            for (int i = 0; i < cycles; ++i) {
                cycle = i;
                if (load != Load::IdlePools && i % 8 == 0)
                    ctrl.add(cmd("O", 600000), Pump::Once);
                QVERIFY2(ctrl.start(),
                         qPrintable(QStringLiteral("start refused at cycle %1").arg(i)));
                // The stop comes at a different moment in every cycle: before the
                // worker has begun, while its loop starts up, and, every fourth
                // cycle, once it waits for an answer (or sleeps when idle).
                if (i % 4 == 1 && load != Load::IdlePools)
                    waitUntilWaiting(ctrl, 100);
                else
                    spinMicroseconds((i * 7) % 200);
                inStop = true;
                ctrl.stop();
                inStop = false;
                // Once stopped, the result stays Stop whatever answers still come in.
                QVERIFY2(ctrl.result() == Pump::Stop,
                         qPrintable(QStringLiteral("result %1 after stop() at cycle %2")
                                        .arg(int(ctrl.result()))
                                        .arg(i)));
                watchdog.beat();
                if (i % 256 == 0)
                    QCoreApplication::processEvents();
            }
        }
        qInfo("%d start/stop pairs in %lld ms", cycles, static_cast<long long>(elapsed.elapsed()));

        QCoreApplication::processEvents();
        QCOMPARE(stoped.count(), started.count());
        QVERIFY(started.count() > 0);
        QCOMPARE(timeout.count(), 0);

        // The controller still works after all this.
        ctrl.reset();
        QStringList issued;
        connect(&ctrl, &CommandCtrl::nextCommand, this, [&](QSharedPointer<Command> c) {
            issued << QString::fromLatin1(c->content());
            ctrl.response(Pump::Answered);
        });
        ctrl.add(cmd("Z", 600000), Pump::Once);
        QVERIFY(ctrl.start());
        QTRY_COMPARE_WITH_TIMEOUT(issued, QStringList{"Z"}, 30000);
        ctrl.stop();
    }
};

QTEST_GUILESS_MAIN(TestStartStopStress)
#include "tst_startstopstress.moc"
