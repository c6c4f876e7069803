// The session journal's cost to the window and the size of what it keeps.
//
//   BM_WindowReading/N/J   GUI-thread cost of one live reading in the window,
//                          event-loop pass included, with N rows already in
//                          the Live table; J = 1 with the journal on (the
//                          writer commits on its own thread meanwhile), 0 off.
//   BM_JournalHandOver     what the journal adds per reading on the GUI
//                          thread alone: the typed fields and the queue push.
//   BM_Restore/N           restore of a session of N readings into the
//                          tables and the plot; counter bytes_per_reading is
//                          the journal file's size over its readings.
//   BM_OpenCheck/N/C       the GUI thread's open of a journal of N readings
//                          (a warm page cache), with its check (C = 1) or
//                          without (C = 0).
#include "datamodel.h"
#include "journal.h"
#include "journalstore.h"
#include "modelset.h"
#include "readingfields.h"
#include "templatewindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchrunner.h"

namespace {

QTemporaryDir *g_dir = nullptr;

QSharedPointer<DMMData> reading(int step)
{
    QSharedPointer<DMMDataIR> record(new DMMDataIR);
    record->res.value = 10.0 + step % 50;
    record->res.text = QString::number(record->res.value, 'f', 1);
    record->res.unit = QStringLiteral("G") + QChar(0x03A9);
    record->current = ValueBox{QStringLiteral("1.50"), 1.5, QStringLiteral("nA")};
    record->vset = ValueBoxInt{QStringLiteral("500"), 500, QStringLiteral("V")};
    record->vout = ValueBoxInt{QStringLiteral("498"), 498, QStringLiteral("V")};
    record->testTime = 0x0105;
    record->dateTime = QDateTime(QDate(2024, 6, 25), QTime(1, 19, 6)).addMSecs(step);
    record->testing = true;
    return record;
}

void BM_WindowReading(benchmark::State &state)
{
    TemplateWindow window(nullptr, Qt::WindowFlags());
    window.show();
    const bool journalOn = state.range(1) != 0;
    if (journalOn) {
        Journal::Options options;
        options.path = g_dir->filePath(QStringLiteral("window-%1.sqlite").arg(state.range(0)));
        if (!window.startJournal(options)) {
            state.SkipWithError("journal did not open");
            return;
        }
        window.journal()->beginSession(JournalSession{});
    }
    DataModel *live = window.models()->liveModel(DMMData::dmIR);
    const QSharedPointer<DMMData> proto = reading(0);
    for (qint64 i = 0; i < state.range(0); ++i)
        live->addData(proto);
    QCoreApplication::processEvents();

    int step = 0;
    for (auto _ : state) {
        QMetaObject::invokeMethod(&window, "updateLiveData", Qt::DirectConnection,
                                  Q_ARG(QSharedPointer<DMMData>, reading(++step)));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
    if (journalOn) {
        window.journal()->flush();
        state.counters["saved"] = double(window.journal()->saved());
    }
}

void BM_JournalHandOver(benchmark::State &state)
{
    Journal journal;
    Journal::Options options;
    options.path = g_dir->filePath(QStringLiteral("handover.sqlite"));
    if (!journal.open(options)) {
        state.SkipWithError("journal did not open");
        return;
    }
    journal.beginSession(JournalSession{});
    int step = 0;
    for (auto _ : state) {
        const QSharedPointer<DMMData> record = reading(++step);
        journal.append(ReadingFields::journalReading(*record, false, true));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Restore(benchmark::State &state)
{
    const QString path = g_dir->filePath(QStringLiteral("restore-%1.sqlite").arg(state.range(0)));
    qint64 session = 0;
    {
        JournalStore store;
        if (store.open(path, {}) != JournalStore::OpenResult::Opened || !store.begin()) {
            state.SkipWithError("journal did not open");
            return;
        }
        session = store.insertSession(JournalSession{});
        for (int i = 0; i < state.range(0); ++i) {
            const QSharedPointer<DMMData> record = reading(i);
            // As the window writes them: a stored dump now and then, the
            // rest live and recorded.
            const bool stored = i % 1000 >= 990;
            if (!store.insertReading(session,
                                     ReadingFields::journalReading(*record, stored, true))) {
                state.SkipWithError("journal write failed");
                return;
            }
        }
        // Ended, so that the window does not offer it as a crashed session.
        if (!store.endSession(session, QDateTime::currentMSecsSinceEpoch(), false) ||
            !store.commit()) {
            state.SkipWithError("journal commit failed");
            return;
        }
    }
    TemplateWindow window(nullptr, Qt::WindowFlags());
    window.show();
    Journal::Options options;
    options.path = path;
    if (!window.startJournal(options)) {
        state.SkipWithError("journal did not open");
        return;
    }
    for (auto _ : state) {
        if (!window.restoreSession(session))
            state.SkipWithError("restore failed");
        window.flushFrame();
    }
    state.counters["rows"] = double(window.models()->liveModel(DMMData::dmIR)->rowCount() +
                                    window.models()->storedModel(DMMData::dmIR)->rowCount());
    state.counters["bytes_per_reading"] = double(QFileInfo(path).size()) / double(state.range(0));
}

void BM_OpenCheck(benchmark::State &state)
{
    // The file BM_Restore made, or a new one of the same kind.
    const QString path = g_dir->filePath(QStringLiteral("check-%1.sqlite").arg(state.range(0)));
    if (!QFileInfo::exists(path)) {
        JournalStore store;
        if (store.open(path, {}) != JournalStore::OpenResult::Opened || !store.begin()) {
            state.SkipWithError("journal did not open");
            return;
        }
        const qint64 session = store.insertSession(JournalSession{});
        for (int i = 0; i < state.range(0); ++i) {
            if (!store.insertReading(session,
                                     ReadingFields::journalReading(*reading(i), false, true))) {
                state.SkipWithError("journal write failed");
                return;
            }
        }
        if (!store.endSession(session, QDateTime::currentMSecsSinceEpoch(), false) ||
            !store.commit()) {
            state.SkipWithError("journal commit failed");
            return;
        }
    }
    JournalStore::OpenOptions options;
    options.check = state.range(1) != 0;
    for (auto _ : state) {
        JournalStore store;
        if (store.open(path, options) != JournalStore::OpenResult::Opened)
            state.SkipWithError("journal did not open");
    }
}

BENCHMARK(BM_WindowReading)
    ->ArgsProduct({{1000, 1000000}, {0, 1}})
    ->ArgNames({"rows", "journal"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalHandOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Restore)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OpenCheck)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->ArgNames({"readings", "check"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // options.ini stays out of the caller's directory.
    QDir::setCurrent(dir.path());
    return runBenchmarks(argc, argv);
}
