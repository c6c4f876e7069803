// Publishing readings to MQTT: the broker URL and credentials rules, then
// irlog run as a program against a mosquitto broker of the test's own on
// 127.0.0.1, read back by independent libmosquitto subscribers: order and
// completeness through a broker outage, counted drops, clear failures, and
// what a subscriber that comes late finds (the retained reading and status).

#include "mqttcredentials.h"
#include "mqttpublisher.h"
#include "mqtttarget.h"
#include "sqliteshell.h"
#include "testbroker.h"
#include "testsubscriber.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>

namespace {

constexpr int WaitMs = 60000;

// Waits for irlog to end; kills it (and fails) when it does not.
bool waitForEnd(QProcess &process)
{
    if (process.waitForFinished(WaitMs))
        return true;
    process.kill();
    process.waitForFinished(WaitMs);
    return false;
}

QStringList demoArgs(const QString &url, int intervalMs)
{
    return {QStringLiteral("record"),
            QStringLiteral("--demo"),
            QStringLiteral("--demo-interval"),
            QString::number(intervalMs),
            QStringLiteral("--name"),
            QStringLiteral("bench7"),
            QStringLiteral("--mqtt"),
            url,
            QStringLiteral("-o"),
            QStringLiteral("/dev/null")};
}

// The publisher's end summary: published, dropped, unsent; -1s when missing.
struct Summary
{
    qint64 readings = -1;
    qint64 published = -1;
    qint64 dropped = -1;
    qint64 unsent = -1;
    qint64 resent = -1; // with the journal only
};

Summary summaryOf(const QByteArray &err)
{
    Summary s;
    const QString text = QString::fromUtf8(err);
    const QRegularExpression recorded(QStringLiteral("irlog: (\\d+) readings \\("));
    const QRegularExpression mqtt(QStringLiteral(
        "mqtt: (\\d+) readings published, (\\d+) dropped \\(queue full\\), (\\d+) unsent"));
    const auto r = recorded.match(text);
    if (r.hasMatch())
        s.readings = r.captured(1).toLongLong();
    const auto m = mqtt.match(text);
    if (m.hasMatch()) {
        s.published = m.captured(1).toLongLong();
        s.dropped = m.captured(2).toLongLong();
        s.unsent = m.captured(3).toLongLong();
    }
    const auto j =
        QRegularExpression(QStringLiteral("unsent, (\\d+) re-sent from the journal")).match(text);
    if (j.hasMatch())
        s.resent = j.captured(1).toLongLong();
    return s;
}

// Empty when the first arrivals of the sequence numbers only grow, else where
// they do not; repeats (QoS 1 allows them) are ignored. `distinct` gets the
// numbers seen.
QString orderFault(const QList<qint64> &sequences, QSet<qint64> *distinct)
{
    qint64 highest = 0;
    for (int i = 0; i < sequences.size(); ++i) {
        const qint64 s = sequences.at(i);
        if (distinct->contains(s))
            continue;
        if (s <= highest)
            return QStringLiteral("%1 after %2 (message %3)").arg(s).arg(highest).arg(i);
        highest = s;
        distinct->insert(s);
    }
    return QString();
}

// The (session, sequence) of each reading a subscriber received, in order.
QList<QPair<QString, qint64>> readingsOf(const TestSubscriber &subscriber)
{
    QList<QPair<QString, qint64>> out;
    for (const QByteArray &payload : subscriber.payloads(QStringLiteral("/reading"))) {
        const QJsonObject o = QJsonDocument::fromJson(payload).object();
        out << qMakePair(o.value(QStringLiteral("session")).toString(),
                         qint64(o.value(QStringLiteral("sequence")).toDouble()));
    }
    return out;
}

// irlog's environment with its journal in `file`.
QProcessEnvironment journalEnvironment(const QString &file)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("IRM_JOURNAL"), file);
    return env;
}

qint64 highestSequence(const TestSubscriber &subscriber)
{
    const QList<qint64> seqs = subscriber.sequences();
    return seqs.isEmpty() ? 0 : *std::max_element(seqs.begin(), seqs.end());
}

} // namespace

class TestMqtt : public QObject
{
    Q_OBJECT
private slots:
    void targetParsing_data();
    void targetParsing();
    void credentialsFile_data();
    void credentialsFile();
    void messageIsTheRecordWithVersionAndSequence();
    void everyReadingArrivesOnceInOrder();
    void brokerOutageLosesNothing();
    void queueOverflow_data();
    void queueOverflow();
    void killedRunIsSentFirstByTheNext();
    void endWhileTheBrokerIsAwayIsBounded();
    void failuresAreClear_data();
    void failuresAreClear();
    void lateSubscriberSeesLastAndStatus_data();
    void lateSubscriberSeesLastAndStatus();

private:
    bool needBroker();
};

bool TestMqtt::needBroker()
{
    return !TestBroker::program().isEmpty();
}

void TestMqtt::targetParsing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("readingTopic"); // for tester "t7"; or the error's words

    QTest::newRow("plain, default port")
        << "mqtt://broker.plant/irm" << true << false << "broker.plant" << 1883 << "irm"
        << "irm/t7/reading";
    QTest::newRow("tls, default port")
        << "mqtts://broker.plant/irm" << true << true << "broker.plant" << 8883 << "irm"
        << "irm/t7/reading";
    QTest::newRow("port, two levels, trailing slash")
        << "mqtt://127.0.0.1:1884/plant/hall3/" << true << false << "127.0.0.1" << 1884
        << "plant/hall3"
        << "plant/hall3/t7/reading";
    QTest::newRow("ipv6") << "mqtt://[::1]:1885/x" << true << false << "::1" << 1885 << "x"
                          << "x/t7/reading";
    QTest::newRow("no prefix") << "mqtt://broker" << true << false << "broker" << 1883 << ""
                               << "t7/reading";
    QTest::newRow("empty") << "" << false << false << "" << 0 << ""
                           << "expected mqtt://";
    QTest::newRow("other scheme") << "tcp://broker/irm" << false << false << "" << 0 << ""
                                  << "scheme";
    QTest::newRow("no host") << "mqtt:///irm" << false << false << "" << 0 << ""
                             << "no host";
    QTest::newRow("port 0") << "mqtt://broker:0/irm" << false << false << "" << 0 << ""
                            << "port";
    QTest::newRow("port too big") << "mqtt://broker:65536/irm" << false << false << "" << 0 << ""
                                  << "port";
    QTest::newRow("password in URL")
        << "mqtt://ann:secret@broker/irm" << false << false << "" << 0 << ""
        << "no user name or password in the URL";
    QTest::newRow("empty level") << "mqtt://broker/a//b" << false << false << "" << 0 << ""
                                 << "topic name";
    QTest::newRow("wildcard +") << "mqtt://broker/a/+/b" << false << false << "" << 0 << ""
                                << "topic name";
    QTest::newRow("query") << "mqtt://broker/irm?x=1" << false << false << "" << 0 << ""
                           << "'?'";
}

void TestMqtt::targetParsing()
{
    QFETCH(QString, url);
    QFETCH(bool, ok);
    QFETCH(QString, readingTopic);
    MqttTarget target;
    QString error;
    QCOMPARE(MqttTarget::parse(url, &target, &error), ok);
    if (!ok) {
        QVERIFY2(error.contains(readingTopic), qPrintable(error));
        // The URL is repeated, but never a password typed into it.
        const QString shown = QString(url).remove(QStringLiteral("ann:secret@"));
        QVERIFY2(error.contains(shown), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("secret")), qPrintable(error));
        return;
    }
    QTEST(target.tls, "tls");
    QTEST(target.host, "host");
    QTEST(target.port, "port");
    QTEST(target.prefix, "prefix");
    QCOMPARE(target.topic(QStringLiteral("t7"), QStringLiteral("reading")), readingTopic);
}

void TestMqtt::credentialsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("warned");

    const int privateMode = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const int sharedMode = privateMode | int(QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QTest::newRow("both, '=' and spaces in the password")
        << QByteArray("username=ann\npassword= p=ss word\n") << privateMode << true << "ann"
        << " p=ss word" << false;
    QTest::newRow("CRLF, comments, blank lines")
        << QByteArray("# bench 7\r\n\r\nusername=bench7\r\npassword=x\r\n") << privateMode << true
        << "bench7"
        << "x" << false;
    QTest::newRow("user only") << QByteArray("username=ann") << privateMode << true << "ann"
                               << "" << false;
    QTest::newRow("empty file: anonymous") << QByteArray() << privateMode << true << ""
                                           << "" << false;
    QTest::newRow("readable by others")
        << QByteArray("username=a\npassword=b\n") << sharedMode << true << "a"
        << "b" << true;
    QTest::newRow("password without user")
        << QByteArray("password=hunter2\n") << privateMode << false << ""
        << "hunter2" << false;
    QTest::newRow("unknown key") << QByteArray("username=a\npasswd=hunter2\n") << privateMode
                                 << false << ""
                                 << "hunter2" << false;
    QTest::newRow("no '='") << QByteArray("username=a\nhunter2\n") << privateMode << false << ""
                            << "hunter2" << false;
}

void TestMqtt::credentialsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(bool, ok);
    QFETCH(QString, password);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("credentials"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::Permissions(mode)));

    MqttCredentials credentials;
    QString error, warning;
    QCOMPARE(MqttCredentials::fromFile(path, &credentials, &error, &warning), ok);
    QCOMPARE(!warning.isEmpty(), warned);
    if (!ok) {
        QVERIFY(error.contains(path));
        // The error names the line, never shows the secret.
        QVERIFY2(!error.contains(password), qPrintable(error));
        return;
    }
    QTEST(credentials.username, "user");
    QCOMPARE(credentials.password, password);
}

void TestMqtt::messageIsTheRecordWithVersionAndSequence()
{
    QJsonObject record;
    record.insert(QStringLiteral("mode"), QStringLiteral("IR"));
    record.insert(QStringLiteral("time"), QStringLiteral("2026-12-12T16:10:00.123+01:00"));
    QJsonObject res;
    res.insert(QStringLiteral("value"), 50.5);
    res.insert(QStringLiteral("unit"), QStringLiteral("MΩ"));
    res.insert(QStringLiteral("text"), QStringLiteral("50.5"));
    record.insert(QStringLiteral("res"), res);
    const QByteArray message = MqttPublisher::message(record, 4000000001LL);
    QJsonParseError error;
    const QJsonObject parsed = QJsonDocument::fromJson(message, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(parsed.value(QStringLiteral("schema_version")).toInt(), 1);
    // Sequence numbers beyond 32 bits stay exact.
    QCOMPARE(qint64(parsed.value(QStringLiteral("sequence")).toDouble()), 4000000001LL);
    QJsonObject rest = parsed;
    rest.remove(QStringLiteral("schema_version"));
    rest.remove(QStringLiteral("sequence"));
    QCOMPARE(rest, record);
    QVERIFY(message.contains("\"unit\":\"M\xce\xa9\"")); // UTF-8, not escaped
}

void TestMqtt::everyReadingArrivesOnceInOrder()
{
    if (!needBroker())
        QSKIP("mosquitto is not installed (scripts/setup.sh installs it)");
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    TestSubscriber subscriber(QStringLiteral("order"), false);
    QVERIFY(subscriber.start(broker.port(), QStringLiteral("plant/hall3/bench7/#")));

    QTemporaryDir dir;
    const QString jsonl = dir.filePath(QStringLiteral("readings.jsonl"));
    constexpr int Count = 300;
    QStringList args = demoArgs(broker.url(QStringLiteral("plant/hall3")), 2);
    args.replace(args.indexOf(QStringLiteral("/dev/null")), jsonl);
    args << QStringLiteral("--format") << QStringLiteral("jsonl") << QStringLiteral("--count")
         << QString::number(Count);
    QProcess irlog;
    irlog.start(QStringLiteral(IRLOG_BIN), args);
    QVERIFY2(waitForEnd(irlog), "irlog did not end");
    const QByteArray err = irlog.readAllStandardError();
    QVERIFY2(irlog.exitStatus() == QProcess::NormalExit && irlog.exitCode() == 0, err.constData());
    const Summary summary = summaryOf(err);
    QCOMPARE(summary.published, qint64(Count));
    QCOMPARE(summary.dropped, 0);
    QCOMPARE(summary.unsent, 0);

    QTRY_COMPARE_WITH_TIMEOUT(subscriber.sequences().size(), Count, WaitMs);
    QList<qint64> expected;
    for (int i = 1; i <= Count; ++i)
        expected.append(i);
    QCOMPARE(subscriber.sequences(), expected);

    // Each message is the line irlog wrote for the same reading.
    QFile file(jsonl);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QList<QByteArray> payloads = subscriber.payloads(QStringLiteral("/reading"));
    QCOMPARE(lines.size(), Count + 1);
    // One session names every message of the run.
    const QString session = QJsonDocument::fromJson(payloads.first())
                                .object()
                                .value(QStringLiteral("session"))
                                .toString();
    QVERIFY2(!QUuid::fromString(session).isNull(), qPrintable(session));
    for (int i = 0; i < Count; ++i) {
        QJsonObject message = QJsonDocument::fromJson(payloads.at(i)).object();
        QCOMPARE(message.value(QStringLiteral("schema_version")).toInt(), 1);
        QCOMPARE(message.value(QStringLiteral("session")).toString(), session);
        message.remove(QStringLiteral("schema_version"));
        message.remove(QStringLiteral("sequence"));
        message.remove(QStringLiteral("session"));
        QCOMPARE(message, QJsonDocument::fromJson(lines.at(i)).object());
    }
    // "online" first, "offline" at the clean end.
    const QList<QByteArray> status = subscriber.payloads(QStringLiteral("bench7/status"));
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.first(), QByteArray("online"));
    QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads(QStringLiteral("bench7/status")).last(),
                              QByteArray("offline"), WaitMs);
}

void TestMqtt::brokerOutageLosesNothing()
{
    if (!needBroker())
        QSKIP("mosquitto is not installed (scripts/setup.sh installs it)");
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    TestSubscriber subscriber(QStringLiteral("outage"), true);
    QVERIFY(subscriber.start(broker.port(), QStringLiteral("irm/+/reading")));

    QProcess irlog;
    irlog.start(QStringLiteral(IRLOG_BIN), demoArgs(broker.url(QStringLiteral("irm")), 5));
    QVERIFY(irlog.waitForStarted(WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.sequences().size() >= 40, WaitMs);

    QVERIFY(broker.stop());
    const qint64 before = highestSequence(subscriber);
    QTest::qWait(5000); // readings keep coming and queue in irlog
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    // Past the outage: the queued readings arrive, and later ones follow.
    QTRY_VERIFY_WITH_TIMEOUT(highestSequence(subscriber) > before + 300, WaitMs);
    QCOMPARE(::kill(pid_t(irlog.processId()), SIGINT), 0);
    QVERIFY2(waitForEnd(irlog), "irlog did not end on SIGINT");
    const QByteArray err = irlog.readAllStandardError();
    QVERIFY2(irlog.exitCode() == 0, err.constData());
    QVERIFY2(err.contains("lost the broker"), err.constData());
    const Summary summary = summaryOf(err);
    QVERIFY2(summary.published > before + 300, err.constData());
    QCOMPARE(summary.readings, summary.published);
    QCOMPARE(summary.dropped, 0);
    QCOMPARE(summary.unsent, 0);

    QTRY_VERIFY_WITH_TIMEOUT(highestSequence(subscriber) == summary.published, WaitMs);
    QSet<qint64> distinct;
    const QString fault = orderFault(subscriber.sequences(), &distinct);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(distinct.size(), int(summary.published));
}

void TestMqtt::queueOverflow_data()
{
    QTest::addColumn<bool>("journal");
    // Without a journal the oldest readings are dropped, and counted.
    QTest::newRow("memory only") << false;
    // With one, later readings wait there and none is dropped.
    QTest::newRow("journal") << true;
}

// The broker stops for longer than a queue of 50 readings lasts.
void TestMqtt::queueOverflow()
{
    QFETCH(bool, journal);
    if (!needBroker())
        QSKIP("mosquitto is not installed (scripts/setup.sh installs it)");
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    TestSubscriber subscriber(journal ? QStringLiteral("spill") : QStringLiteral("overflow"), true);
    QVERIFY(subscriber.start(broker.port(), QStringLiteral("irm/+/reading")));

    QTemporaryDir dir;
    const QString journalFile = dir.filePath(QStringLiteral("journal.sqlite"));
    constexpr int Limit = 50;
    QStringList args = demoArgs(broker.url(QStringLiteral("irm")), 5)
                       << QStringLiteral("--queue-limit") << QString::number(Limit);
    QProcess irlog;
    if (journal) {
        irlog.setProcessEnvironment(journalEnvironment(journalFile));
        args << QStringLiteral("--journal");
    }
    irlog.start(QStringLiteral(IRLOG_BIN), args);
    QVERIFY(irlog.waitForStarted(WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.sequences().size() >= 20, WaitMs);
    QVERIFY(broker.stop());
    const qint64 before = highestSequence(subscriber);
    QTest::qWait(3000); // far more readings than the queue holds
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    QTRY_VERIFY_WITH_TIMEOUT(highestSequence(subscriber) > before + 800, WaitMs);
    QCOMPARE(::kill(pid_t(irlog.processId()), SIGINT), 0);
    QVERIFY2(waitForEnd(irlog), "irlog did not end on SIGINT");
    const QByteArray err = irlog.readAllStandardError();
    const Summary summary = summaryOf(err);
    QCOMPARE(summary.unsent, 0);
    if (journal) {
        QVERIFY2(irlog.exitCode() == 0, err.constData());
        QVERIFY2(err.contains("queue full (50 readings): later readings wait in the journal"),
                 err.constData());
        QCOMPARE(summary.dropped, 0);
        QCOMPARE(summary.resent, 0);
        QCOMPARE(summary.published, summary.readings);
    } else {
        // Readings were lost to the broker: the run says so.
        QVERIFY2(irlog.exitCode() != 0, err.constData());
        QVERIFY2(err.contains("queue full (50 readings)"), err.constData());
        QVERIFY2(summary.dropped > 0, err.constData());
        QCOMPARE(summary.published + summary.dropped, summary.readings);
    }

    // Every reading the run published arrives once, in order; what a
    // subscriber misses is exactly the count reported as dropped.
    QTRY_VERIFY_WITH_TIMEOUT(highestSequence(subscriber) == summary.readings, WaitMs);
    QSet<qint64> distinct;
    const QString fault = orderFault(subscriber.sequences(), &distinct);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(qint64(distinct.size()), summary.published);
    QCOMPARE(summary.readings - qint64(distinct.size()), summary.dropped);
    if (journal) // none waits in the journal any more
        QCOMPARE(
            SqliteShell::query(journalFile, QStringLiteral("SELECT COUNT(*) FROM outbox"), WaitMs),
            QStringLiteral("0"));
}

void TestMqtt::killedRunIsSentFirstByTheNext()
{
    if (!needBroker())
        QSKIP("mosquitto is not installed (scripts/setup.sh installs it)");
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    TestSubscriber subscriber(QStringLiteral("killed"), true);
    QVERIFY(subscriber.start(broker.port(), QStringLiteral("irm/+/reading")));
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("journal.sqlite"));

    // The first run loses its broker, keeps queueing, and is killed.
    QProcess first;
    first.setProcessEnvironment(journalEnvironment(journal));
    first.start(QStringLiteral(IRLOG_BIN), demoArgs(broker.url(QStringLiteral("irm")), 5)
                                               << QStringLiteral("--journal"));
    QVERIFY(first.waitForStarted(WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.sequences().size() >= 20, WaitMs);
    QVERIFY(broker.stop());
    QTest::qWait(1500);
    first.kill();
    QVERIFY2(waitForEnd(first), "the killed irlog did not end");
    const QList<QPair<QString, qint64>> seenBefore = readingsOf(subscriber);
    const QString firstSession = seenBefore.first().first;
    // What the journal holds of the first run: all of it must reach the
    // broker. The last reading's message may have missed the last commit.
    const qint64 journalled =
        SqliteShell::query(
            journal,
            QStringLiteral("SELECT COUNT(*) FROM readings WHERE session = (SELECT MIN(id) "
                           "FROM sessions)"),
            WaitMs)
            .toLongLong();
    const QString waiting =
        SqliteShell::query(journal, QStringLiteral("SELECT COUNT(*) FROM outbox"), WaitMs);
    QVERIFY2(journalled > seenBefore.size(), qPrintable(QString::number(journalled)));
    QVERIFY2(waiting.toLongLong() > 0, qPrintable(waiting));

    // The next run to the same broker and tester sends them first.
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    constexpr int Count = 30;
    QProcess next;
    next.setProcessEnvironment(journalEnvironment(journal));
    next.start(QStringLiteral(IRLOG_BIN), demoArgs(broker.url(QStringLiteral("irm")), 5)
                                              << QStringLiteral("--journal")
                                              << QStringLiteral("--count")
                                              << QString::number(Count));
    QVERIFY2(waitForEnd(next), "the next irlog did not end");
    const QByteArray err = next.readAllStandardError();
    QVERIFY2(next.exitCode() == 0, err.constData());
    const Summary summary = summaryOf(err);
    QCOMPARE(summary.published, qint64(Count));
    QCOMPARE(summary.resent, waiting.toLongLong());
    QCOMPARE(SqliteShell::query(journal, QStringLiteral("SELECT COUNT(*) FROM outbox"), WaitMs),
             QStringLiteral("0"));

    // Every reading of the first run at least once and in order, then the new ones.
    QTRY_VERIFY_WITH_TIMEOUT(readingsOf(subscriber).size() >= int(journalled) - 1 + Count, WaitMs);
    const QList<QPair<QString, qint64>> all = readingsOf(subscriber);
    QSet<qint64> firstSeen, nextSeen;
    qint64 firstHighest = 0, nextHighest = 0;
    for (int i = 0; i < all.size(); ++i) {
        const bool ofFirst = all.at(i).first == firstSession;
        const qint64 sequence = all.at(i).second;
        QSet<qint64> &seen = ofFirst ? firstSeen : nextSeen;
        qint64 &highest = ofFirst ? firstHighest : nextHighest;
        if (seen.contains(sequence))
            continue; // sent again: allowed, the session and sequence tell it
        QVERIFY2(sequence > highest,
                 qPrintable(
                     QStringLiteral("%1 after %2 (message %3)").arg(sequence).arg(highest).arg(i)));
        if (ofFirst)
            QVERIFY2(
                nextSeen.isEmpty(),
                qPrintable(QStringLiteral("first run's %1 after a new reading").arg(sequence)));
        highest = sequence;
        seen.insert(sequence);
    }
    QVERIFY2(firstHighest >= journalled - 1, qPrintable(QString::number(firstHighest)));
    QCOMPARE(qint64(firstSeen.size()), firstHighest);
    QCOMPARE(nextSeen.size(), Count);
    QCOMPARE(nextHighest, qint64(Count));
}

void TestMqtt::endWhileTheBrokerIsAwayIsBounded()
{
    if (!needBroker())
        QSKIP("mosquitto is not installed (scripts/setup.sh installs it)");
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    TestSubscriber subscriber(QStringLiteral("away"), false);
    QVERIFY(subscriber.start(broker.port(), QStringLiteral("irm/+/reading")));
    QProcess irlog;
    irlog.start(QStringLiteral(IRLOG_BIN), demoArgs(broker.url(QStringLiteral("irm")), 5));
    QVERIFY(irlog.waitForStarted(WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.sequences().size() >= 20, WaitMs);
    QVERIFY(broker.stop());
    QTest::qWait(1500); // readings queue; the network thread waits to reconnect
    QCOMPARE(::kill(pid_t(irlog.processId()), SIGINT), 0);
    // The end does not wait for a broker that is not coming back.
    QVERIFY2(waitForEnd(irlog), "irlog did not end on SIGINT while the broker was away");
    const QByteArray err = irlog.readAllStandardError();
    QCOMPARE(irlog.exitStatus(), QProcess::NormalExit);
    QVERIFY2(irlog.exitCode() == 1, err.constData());
    const Summary summary = summaryOf(err);
    QVERIFY2(summary.unsent > 0, err.constData());
    QCOMPARE(summary.dropped, 0);
    QCOMPARE(summary.published + summary.unsent, summary.readings);
}

void TestMqtt::failuresAreClear_data()
{
    QTest::addColumn<QString>("url"); // {port}: the broker's, {closed}: nobody listens there
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("credentials"); // a file's content; empty: none
    QTest::addColumn<QString>("envPassword");    // with user "ann"; empty: not set
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString good = QStringLiteral("mqtt://127.0.0.1:{port}/irm");
    QTest::newRow("bad scheme") << "http://127.0.0.1:{port}/irm" << QStringList() << QByteArray()
                                << "" << 2 << "the scheme must be mqtt or mqtts";
    QTest::newRow("wildcard in prefix") << "mqtt://127.0.0.1:{port}/irm/+" << QStringList()
                                        << QByteArray() << "" << 2 << "not a topic name";
    QTest::newRow("password in URL") << "mqtt://ann:pw@127.0.0.1:{port}/irm" << QStringList()
                                     << QByteArray() << "" << 2 << "no user name or password";
    QTest::newRow("cafile without TLS") << good << QStringList{"--cafile", "/etc/hostname"}
                                        << QByteArray() << "" << 2 << "--cafile needs an mqtts";
    QTest::newRow("name with '/'") << good << QStringList{"--name", "a/b"} << QByteArray() << ""
                                   << 2 << "--name must be one topic level";
    QTest::newRow("queue limit 0") << good << QStringList{"--queue-limit", "0"} << QByteArray()
                                   << "" << 2 << "--queue-limit needs a positive";
    QTest::newRow("missing credentials file")
        << good << QStringList{"--credentials", "/nonexistent/credentials"} << QByteArray() << ""
        << 2 << "cannot read the credentials file";
    QTest::newRow("refused connection") << "mqtt://127.0.0.1:{closed}/irm" << QStringList()
                                        << QByteArray() << "" << 1 << "Connection refused";
    QTest::newRow("TLS to a plain listener")
        << "mqtts://127.0.0.1:{port}/irm" << QStringList() << QByteArray() << "" << 1
        << "no connection to the broker";
    QTest::newRow("anonymous where a user is needed")
        << good << QStringList() << QByteArray() << "" << 1 << "refused the connection";
    QTest::newRow("wrong password in a file")
        << good << QStringList() << QByteArray("username=ann\npassword=wrong\n") << "" << 1
        << "refused the connection";
    QTest::newRow("wrong password in the environment")
        << good << QStringList() << QByteArray() << "wrong" << 1 << "refused the connection";
    // The same broker takes the right password: the refusals above are the password's.
    QTest::newRow("right password in a file")
        << good << QStringList() << QByteArray("username=ann\npassword=s3cret word\n") << "" << 0
        << "10 readings published";
    QTest::newRow("right password in the environment")
        << good << QStringList() << QByteArray() << "s3cret word" << 0 << "10 readings published";
}

void TestMqtt::failuresAreClear()
{
    QFETCH(QString, url);
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, credentials);
    QFETCH(QString, envPassword);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (!needBroker())
        QSKIP("mosquitto is not installed (scripts/setup.sh installs it)");
    TestBroker broker;
    QVERIFY(broker.addUser(QStringLiteral("ann"), QStringLiteral("s3cret word")));
    QVERIFY2(broker.start(), qPrintable(broker.log()));

    QTemporaryDir dir;
    url.replace(QStringLiteral("{port}"), QString::number(broker.port()));
    url.replace(QStringLiteral("{closed}"), QString::number(TestBroker::freePort()));
    QStringList args = demoArgs(url, 2)
                       << QStringLiteral("--count") << QStringLiteral("10") << extra;
    if (!credentials.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("credentials"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(credentials);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        args << QStringLiteral("--credentials") << path;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("IRLOG_MQTT_USERNAME"));
    env.remove(QStringLiteral("IRLOG_MQTT_PASSWORD"));
    if (!envPassword.isEmpty()) {
        env.insert(QStringLiteral("IRLOG_MQTT_USERNAME"), QStringLiteral("ann"));
        env.insert(QStringLiteral("IRLOG_MQTT_PASSWORD"), envPassword);
    }
    QProcess irlog;
    irlog.setProcessEnvironment(env);
    irlog.start(QStringLiteral(IRLOG_BIN), args);
    QVERIFY2(waitForEnd(irlog), "irlog did not end");
    const QByteArray err = irlog.readAllStandardError();
    QCOMPARE(irlog.exitStatus(), QProcess::NormalExit);
    QVERIFY2(irlog.exitCode() == exitCode, err.constData());
    QVERIFY2(err.contains(message.toUtf8()), err.constData());
    QVERIFY2(!err.contains("s3cret"), err.constData());
}

void TestMqtt::lateSubscriberSeesLastAndStatus_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("clean end") << false;
    QTest::newRow("killed: the last will") << true;
}

void TestMqtt::lateSubscriberSeesLastAndStatus()
{
    QFETCH(bool, killed);
    if (!needBroker())
        QSKIP("mosquitto is not installed (scripts/setup.sh installs it)");
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    TestSubscriber live(QStringLiteral("live"), false);
    QVERIFY(live.start(broker.port(), QStringLiteral("irm/bench7/#")));

    constexpr int Count = 40;
    QStringList args = demoArgs(broker.url(QStringLiteral("irm")), 5);
    if (!killed)
        args << QStringLiteral("--count") << QString::number(Count);
    QProcess irlog;
    irlog.start(QStringLiteral(IRLOG_BIN), args);
    QVERIFY(irlog.waitForStarted(WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(live.sequences().size() >= 20, WaitMs);
    QCOMPARE(live.payloads(QStringLiteral("/status")).value(0), QByteArray("online"));
    if (killed)
        irlog.kill(); // no chance to say "offline": the broker's will says it
    QVERIFY2(waitForEnd(irlog), "irlog did not end");
    if (!killed)
        QCOMPARE(irlog.exitCode(), 0);
    // The will is sent once the broker notices the lost connection.
    QTRY_COMPARE_WITH_TIMEOUT(live.payloads(QStringLiteral("/status")).last(),
                              QByteArray("offline"), WaitMs);

    TestSubscriber late(QStringLiteral("late"), false);
    QVERIFY(late.start(broker.port(), QStringLiteral("irm/bench7/#")));
    QTRY_VERIFY_WITH_TIMEOUT(late.payloads(QStringLiteral("/last")).size() == 1 &&
                                 late.payloads(QStringLiteral("/status")).size() == 1,
                             WaitMs);
    for (const TestSubscriber::Message &m : late.messages())
        QVERIFY2(m.retained, qPrintable(m.topic));
    QCOMPARE(late.payloads(QStringLiteral("/status")).first(), QByteArray("offline"));
    QVERIFY(late.sequences().isEmpty()); // readings themselves are not retained
    const QJsonObject last =
        QJsonDocument::fromJson(late.payloads(QStringLiteral("/last")).first()).object();
    const qint64 lastSequence = qint64(last.value(QStringLiteral("sequence")).toDouble());
    // The retained reading is the newest one the broker took.
    const QList<qint64> seen = live.sequences();
    QVERIFY(!seen.isEmpty());
    if (killed)
        QVERIFY2(lastSequence >= 20 && lastSequence <= highestSequence(live),
                 qPrintable(QString::number(lastSequence)));
    else
        QCOMPARE(lastSequence, qint64(Count));
    QVERIFY(last.contains(QStringLiteral("mode")));
}

QTEST_GUILESS_MAIN(TestMqtt)
#include "tst_mqtt.moc"
