// Publishing readings to a local mosquitto broker, the way `irlog record
// --mqtt` does: each frame decoded, turned into its JSON Lines object and
// handed to the publisher. Measures the readings per second that reach the
// broker (acknowledged) and, at the cable's ceiling of about 1,000 readings
// per second, the delay from the decoded report to a subscriber's receipt
// (median and worst). Each is measured with the memory queue alone and with
// the queue kept in a session journal too (`--journal`). The broker is
// started here on 127.0.0.1 and a free port and stopped by its process id.
#include "journal.h"
#include "journaloutbox.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mqttpublisher.h"
#include "mydmm.h"
#include "readingfields.h"
#include "readingwriter.h"
#include "virtualtester.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "benchrunner.h"

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int WaitMs = 60000;

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A mosquitto of the benchmark's own, on loopback only.
class Broker
{
public:
    ~Broker()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(WaitMs);
        }
    }
    bool start()
    {
        QString program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"),
                                                     {QStringLiteral("/usr/sbin")});
        port = freePort();
        if (program.isEmpty() || port == 0)
            return false;
        QFile config(m_dir.filePath(QStringLiteral("mosquitto.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("listener " + QByteArray::number(port) +
                     " 127.0.0.1\nallow_anonymous true\nmax_queued_messages 0\n" +
                     (::geteuid() == 0 ? "user root\n" : ""));
        config.close();
        m_process.start(program, {QStringLiteral("-c"), config.fileName()});
        if (!m_process.waitForStarted(WaitMs))
            return false;
        QThread::msleep(300);
        return m_process.state() == QProcess::Running;
    }
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A subscriber that notes when each sequence number arrives.
class Receiver
{
public:
    explicit Receiver(int port)
    {
        m_mosq = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(m_mosq, [](mosquitto *m, void *, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, "bench/+/reading", 1);
        });
        mosquitto_subscribe_callback_set(m_mosq,
                                         [](mosquitto *, void *self, int, int, const int *) {
                                             static_cast<Receiver *>(self)->m_subscribed = true;
                                         });
        mosquitto_message_callback_set(m_mosq, [](mosquitto *, void *self,
                                                  const mosquitto_message *message) {
            const auto now = Clock::now();
            const QJsonObject o =
                QJsonDocument::fromJson(
                    QByteArray(static_cast<const char *>(message->payload), message->payloadlen))
                    .object();
            auto *r = static_cast<Receiver *>(self);
            std::lock_guard<std::mutex> lock(r->m_mutex);
            r->m_arrivals.emplace_back(qint64(o.value(QStringLiteral("sequence")).toDouble()), now);
        });
        mosquitto_connect_async(m_mosq, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_mosq);
        for (int i = 0; i < 2000 && !m_subscribed; ++i)
            QThread::msleep(5);
    }
    ~Receiver()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    std::vector<std::pair<qint64, Clock::time_point>> arrivals()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals;
    }

private:
    mosquitto *m_mosq;
    std::atomic<bool> m_subscribed{false};
    std::mutex m_mutex;
    std::vector<std::pair<qint64, Clock::time_point>> m_arrivals;
};

// The demo's live frames, decoded and published as irlog does.
class ReadingPath
{
public:
    explicit ReadingPath(MqttPublisher *publisher) : m_fields(&m_models), m_publisher(publisher)
    {
        for (int n = 0; n < 16; ++n)
            m_frames.append(MeterFrameEncoder::liveFrame(VirtualTester::liveFields(n)));
        QObject::connect(&m_dmm, &MyDMM::updateLiveData, [this](QSharedPointer<DMMData> r) {
            m_publisher->publish(ReadingWriter::jsonObject(m_fields.read(r, false)));
        });
    }
    void report(int n) { m_dmm.decodeLiveData(m_frames.at(n % m_frames.size())); }

private:
    ModelSet m_models;
    ReadingFields m_fields;
    MyDMM m_dmm;
    MqttPublisher *m_publisher;
    QList<QByteArray> m_frames;
};

// With `on`, a journal in a folder of its own, as `irlog record --journal`
// opens it, and the publisher's outbox in it.
class BenchJournal
{
public:
    explicit BenchJournal(bool on)
    {
        if (!on)
            return;
        Journal::Options options;
        options.path = m_dir.filePath(QStringLiteral("journal.sqlite"));
        if (!m_journal.open(options))
            return;
        m_outbox = std::make_unique<JournalOutbox>(
            &m_journal, QStringLiteral("mqtt://127.0.0.1/bench/b1/reading"));
    }
    MqttOutbox *outbox() const { return m_outbox.get(); }

private:
    QTemporaryDir m_dir;
    Journal m_journal;
    std::unique_ptr<JournalOutbox> m_outbox;
};

std::unique_ptr<MqttPublisher> connectedPublisher(int port, MqttOutbox *outbox,
                                                  int queueLimit = 100000)
{
    MqttPublisher::Settings settings;
    QString error;
    if (!MqttTarget::parse(QStringLiteral("mqtt://127.0.0.1:%1/bench").arg(port), &settings.target,
                           &error))
        return nullptr;
    settings.tester = QStringLiteral("b1");
    settings.queueLimit = queueLimit;
    auto publisher = std::make_unique<MqttPublisher>(settings);
    publisher->setOutbox(outbox);
    bool up = false;
    QObject::connect(publisher.get(), &MqttPublisher::connected, [&up] { up = true; });
    if (!publisher->start())
        return nullptr;
    QElapsedTimer clock;
    clock.start();
    while (!up && clock.elapsed() < WaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return up ? std::move(publisher) : nullptr;
}

bool waitPublished(MqttPublisher *publisher, qint64 count)
{
    QElapsedTimer clock;
    clock.start();
    while (publisher->counts().published < count && clock.elapsed() < WaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return publisher->counts().published >= count;
}

// The reading path without the network: decoding, the JSON object and the
// message text, for comparison with the publishing rate.
void BM_ReadingToMessage(benchmark::State &state)
{
    ModelSet models;
    ReadingFields fields(&models);
    MyDMM dmm;
    QList<QByteArray> frames;
    for (int n = 0; n < 16; ++n)
        frames.append(MeterFrameEncoder::liveFrame(VirtualTester::liveFields(n)));
    qint64 sequence = 0;
    qint64 bytes = 0;
    QObject::connect(&dmm, &MyDMM::updateLiveData, [&](QSharedPointer<DMMData> r) {
        bytes +=
            MqttPublisher::message(ReadingWriter::jsonObject(fields.read(r, false)), ++sequence)
                .size();
    });
    int n = 0;
    for (auto _ : state)
        dmm.decodeLiveData(frames.at(n++ % frames.size()));
    state.SetItemsProcessed(sequence);
    state.counters["bytes_per_message"] = sequence ? double(bytes) / double(sequence) : 0;
}
BENCHMARK(BM_ReadingToMessage);

// Readings per second that reach the broker, decoding included.
void BM_MqttPublishRate(benchmark::State &state)
{
    Broker broker;
    if (!broker.start()) {
        state.SkipWithError("mosquitto could not be started");
        return;
    }
    BenchJournal journal(state.range(1) != 0);
    if (state.range(1) != 0 && !journal.outbox()) {
        state.SkipWithError("the journal could not be opened");
        return;
    }
    // 2: a memory queue of 1,000 that the burst overflows: most readings
    // wait in the journal and are read back from it.
    auto publisher =
        connectedPublisher(broker.port, journal.outbox(), state.range(1) == 2 ? 1000 : 100000);
    if (!publisher) {
        state.SkipWithError("no connection to the broker");
        return;
    }
    int spills = 0; // times the memory queue filled and readings went to the journal
    QObject::connect(publisher.get(), &MqttPublisher::queueSpilling, [&spills] { ++spills; });
    ReadingPath path(publisher.get());
    const int batch = int(state.range(0));
    qint64 total = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            path.report(i);
            // Acknowledgements come back as events; with 2 they wait until the
            // burst is over, so that most of it goes through the journal.
            if ((i & 255) == 0 && state.range(1) != 2)
                QCoreApplication::processEvents();
        }
        total += batch;
        if (!waitPublished(publisher.get(), total)) {
            state.SkipWithError("the broker did not acknowledge every reading");
            return;
        }
    }
    state.SetItemsProcessed(total);
    state.counters["dropped"] = double(publisher->counts().dropped);
    state.counters["spills"] = spills;
}
// Arguments: readings per iteration; 1 with the journal, 2 with the journal
// holding what a small memory queue cannot.
BENCHMARK(BM_MqttPublishRate)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({20000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Delay from the decoded report to a subscriber's receipt at ~1,000 readings/s.
void BM_MqttReportToSubscriberDelay(benchmark::State &state)
{
    Broker broker;
    if (!broker.start()) {
        state.SkipWithError("mosquitto could not be started");
        return;
    }
    BenchJournal journal(state.range(1) != 0);
    if (state.range(1) != 0 && !journal.outbox()) {
        state.SkipWithError("the journal could not be opened");
        return;
    }
    auto publisher = connectedPublisher(broker.port, journal.outbox());
    if (!publisher) {
        state.SkipWithError("no connection to the broker");
        return;
    }
    Receiver receiver(broker.port);
    ReadingPath path(publisher.get());
    const int count = int(state.range(0));
    std::vector<Clock::time_point> reported;
    reported.reserve(size_t(count));
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            // One reading a millisecond, as the cable at its fastest.
            const auto due = start + std::chrono::microseconds(1000LL * i);
            // Acknowledgements are handled between readings; the wait
            // sleeps so that the broker and the network threads get the cores.
            QCoreApplication::processEvents();
            std::this_thread::sleep_until(due);
            reported.push_back(Clock::now());
            path.report(i);
        }
        if (!waitPublished(publisher.get(), count)) {
            state.SkipWithError("the broker did not acknowledge every reading");
            return;
        }
    }
    QElapsedTimer clock;
    clock.start();
    while (receiver.arrivals().size() < size_t(count) && clock.elapsed() < WaitMs)
        QThread::msleep(10);
    std::vector<double> delays;
    for (const auto &arrival : receiver.arrivals()) {
        if (arrival.first >= 1 && arrival.first <= count)
            delays.push_back(std::chrono::duration<double, std::micro>(
                                 arrival.second - reported[size_t(arrival.first - 1)])
                                 .count());
    }
    if (delays.size() != size_t(count)) {
        state.SkipWithError("the subscriber did not receive every reading");
        return;
    }
    std::sort(delays.begin(), delays.end());
    state.counters["median_us"] = delays[delays.size() / 2];
    state.counters["p99_us"] = delays[delays.size() * 99 / 100];
    state.counters["worst_us"] = delays.back();
}
BENCHMARK(BM_MqttReportToSubscriberDelay)
    ->Args({3000, 0})
    ->Args({3000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    mosquitto_lib_init();
    return runBenchmarks(argc, argv);
}
