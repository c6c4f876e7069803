// The window publishing its readings: a mosquitto broker of the test's own on
// 127.0.0.1, read back by a libmosquitto subscriber; the option off makes no
// connection at all; settings that cannot work are said in the tool bar while
// the readings are still shown.
#include "datamodel.h"
#include "meterfields.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mydmm.h"
#include "stepwatchdog.h"
#include "templatewindow.h"
#include "testbroker.h"
#include "testsubscriber.h"
#include "virtualmetercable.h"
#include "windowfixture.h"
#include "windowpublishing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {
constexpr int WaitMs = 20000;

using Fields = MeterFrameEncoder::Fields;

// A socket listening on 127.0.0.1 that notes whether anyone connected.
class Listener
{
public:
    // The port is left at zero in `sin_port`, so `bind` lets the system choose a free port, and
    // `getsockname` reads that port back. If any call fails, `m_port` stays 0, which is why the
    // tests check `port() > 0` before they use the listener.
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
            ::listen(m_fd, 4) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    // Closes the accepted client, if there is one, and the listening socket.
    ~Listener()
    {
        if (m_client >= 0)
            ::close(m_client);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }
    // Polls with a zero timeout, so it returns at once. A listening socket reports POLLIN while a
    // connection waits to be accepted. Because nothing is accepted here, the same connection stays
    // pending and later calls still see it.
    bool hasPendingConnections() const
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
    }
    // Takes the pending connection; false when there is none.
    bool accept()
    {
        m_client = ::accept(m_fd, nullptr, nullptr);
        return m_client >= 0;
    }
    // Answers the accepted client with `bytes`.
    bool answer(const QByteArray &bytes)
    {
        // Succeeds only when a client was accepted and every byte went out in a single `write`. A
        // short write counts as failure.
        return m_client >= 0 &&
               ::write(m_client, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    }

private:
    // The listening socket. It is -1 when `socket` failed.
    int m_fd = -1;
    // The connection taken by `accept`. It is -1 until then, or when `accept` failed.
    int m_client = -1;
    int m_port = 0;
};

// Writes the keys into options.ini in the working directory, in INI format, before the window is
// made. The `QSettings` object writes them out when it goes out of scope at the end of this
// function.
void writeOptions(const QMap<QString, QString> &values)
{
    QSettings s(QStringLiteral("options.ini"), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        s.setValue(it.key(), it.value());
}
} // namespace

class TestMqttWindow : public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void eachReadingOnceInOrder_data();
    void eachReadingOnceInOrder();
    void offMeansNoConnection_data();
    void offMeansNoConnection();
    void unworkableSettingsAreSaid_data();
    void unworkableSettingsAreSaid();
    void dialogStartsAndStops();
    void brokerStartedLateGetsEveryReading();
    void refusedPublishersReadingsAreCounted();

private:
    // Names the current step for the watchdog, so that a step which blocks fails with this name.
    void step(const char *what) { m_watchdog->step(what); }
    void makeWindow();
    void start();
    void feed(float res, bool stored);
    // Returns the tool bar's link-state text, which the tests search for topics, states and
    // problems.
    QString label() const { return child<QLabel>("lblLinkState")->text(); }
    void skipWithoutBroker();

    // Created anew in `init` for each case and dropped in `cleanup`.
    std::unique_ptr<StepWatchdog> m_watchdog;
};

void TestMqttWindow::init()
{
    // Every wait below is bounded; a step that blocks all the same fails
    // with its name instead of hanging until CTest kills the program.
    m_watchdog = std::make_unique<StepWatchdog>(std::chrono::seconds(90));
    step("init");
    setUpCase();
}

void TestMqttWindow::cleanup()
{
    step("cleanup");
    tearDownCase();
    // Reset only after `tearDownCase`, so that a teardown that hangs is still caught under the
    // "cleanup" step.
    m_watchdog.reset();
}

void TestMqttWindow::skipWithoutBroker()
{
    // Cases that need a real broker are skipped rather than failed when no mosquitto program is
    // found.
    if (TestBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
}

void TestMqttWindow::makeWindow()
{
    step("make the window");
    openWindow();
}

void TestMqttWindow::start()
{
    step("start the link");
    // The cable is plugged in only once per case, so `start` can be called after any setup order.
    if (!m_cable)
        m_cable = VirtualMeterCable::plugIn(QStringLiteral("CABLE-3"));
    child<QAction>("actionStart")->trigger();
    // Waits until the action shows as checked, which is the sign that the link has started.
    QTRY_VERIFY_WITH_TIMEOUT(child<QAction>("actionStart")->isChecked(), WaitMs);
}

void TestMqttWindow::feed(float res, bool stored)
{
    step(stored ? "feed a stored reading" : "feed a live reading");
    // Counting from the spy's current count lets `feed` be called many times in one case. Each
    // call waits for exactly one more emission.
    QSignalSpy *spy = stored ? m_storedSpy : m_liveSpy;
    const int before = spy->count();
    m_cable->sendSerial(stored ? MeterFrameEncoder::storedFrame(MeterFields::ir(res))
                               : MeterFrameEncoder::liveFrame(MeterFields::ir(res)));
    QTRY_COMPARE_WITH_TIMEOUT(spy->count(), before + 1, WaitMs);
}

void TestMqttWindow::eachReadingOnceInOrder_data()
{
    // Each letter is one reading: L live, S stored.
    QTest::addColumn<QString>("readings");
    QTest::newRow("one live") << "L";
    QTest::newRow("live run") << "LLLLLLLLLLLL";
    QTest::newRow("stored among live") << "LLSSLSLL";
}

// Reading i carries the value 10 + i and should arrive with sequence i + 1. For example, with
// "LLSSLSLL" the third letter is S, so the subscriber should see value 12.0, source "stored" and
// sequence 3 at index 2.
void TestMqttWindow::eachReadingOnceInOrder()
{
    skipWithoutBroker();
    QFETCH(QString, readings);
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    TestSubscriber subscriber(QStringLiteral("window-sub"), false);
    // The topic filter is the URL's base topic "plant" with the multi-level wildcard. That way it
    // catches both the /reading and the /status topics.
    QVERIFY(subscriber.start(broker.port(), QStringLiteral("plant/#")));
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), WaitMs);

    writeOptions({{"MqttEnabled", "true"},
                  {"MqttUrl", broker.url(QStringLiteral("plant"))},
                  {"MqttName", "bench9"}});
    makeWindow();
    step("wait for the broker");
    // Readings are fed only once the label names the full reading topic (base topic, then name,
    // then "reading"), so none are sent before the broker is reached.
    QTRY_VERIFY_WITH_TIMEOUT(label().contains(QStringLiteral("plant/bench9/reading")), WaitMs);
    start();
    // Distinct values, so that a reading sent twice, lost or out of place shows.
    for (int i = 0; i < readings.size(); ++i)
        feed(10.0f + float(i), readings[i] == QLatin1Char('S'));

    step("wait for the readings at the subscriber");
    QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads(QStringLiteral("/reading")).size(),
                              readings.size(), WaitMs);
    const QList<QByteArray> payloads = subscriber.payloads(QStringLiteral("/reading"));
    for (int i = 0; i < readings.size(); ++i) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(payloads[i], &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, payloads[i].constData());
        // A sequence starting at 1 that matches the index proves that no reading was doubled,
        // dropped or reordered.
        QCOMPARE(o.value("sequence").toInt(), i + 1);
        QCOMPARE(o.value("schema_version").toInt(), 1);
        QCOMPARE(o.value("mode").toString(), QString("IR"));
        QCOMPARE(o.value("source").toString(),
                 readings[i] == QLatin1Char('S') ? QString("stored") : QString("live"));
        QCOMPARE(o.value("res").toObject().value("value").toDouble(), 10.0 + i);
        QCOMPARE(o.value("res").toObject().value("unit").toString(), QString("GΩ"));
        QVERIFY(o.value("table").isObject());
    }
    // The status says online, and no box was shown.
    QVERIFY(subscriber.payloads(QStringLiteral("/status")).contains("online"));
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->texts().join('\n')));

    // Closing the window says "offline" after what is queued.
    step("close the window");
    m_window->close();
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.payloads(QStringLiteral("/status")).contains("offline"),
                             WaitMs);
    // The count is checked again after closing. This shows that shutting down neither resends
    // queued readings nor adds any.
    QCOMPARE(subscriber.payloads(QStringLiteral("/reading")).size(), readings.size());
}

void TestMqttWindow::offMeansNoConnection_data()
{
    QTest::addColumn<QString>("enabled"); // the MqttEnabled value in the file, or none
    QTest::addColumn<bool>("connects");
    // `QString()` is a null string, so `isNull` below leaves the key out of the file. An empty
    // string would instead write the key with no value.
    QTest::newRow("key missing") << QString() << false;
    QTest::newRow("off") << "false" << false;
    QTest::newRow("damaged value") << "maybe" << false;
    QTest::newRow("on") << "true" << true;
}

void TestMqttWindow::offMeansNoConnection()
{
    QFETCH(QString, enabled);
    QFETCH(bool, connects);
    // A listener that records any connection, broker or not.
    Listener listener;
    QVERIFY(listener.port() > 0);
    QMap<QString, QString> options{
        {"MqttUrl", QStringLiteral("mqtt://127.0.0.1:%1/plant").arg(listener.port())},
        {"MqttName", "bench9"}};
    if (!enabled.isNull())
        options.insert("MqttEnabled", enabled);
    writeOptions(options);
    // The damaged value is expected to produce one warning naming the key. `ignoreMessage` also
    // fails the case if that warning never comes.
    if (enabled == QLatin1String("maybe"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("MqttEnabled"));
    makeWindow();
    start();
    feed(5.0f, false);
    feed(6.0f, true);
    step("watch the listener");
    if (connects) {
        QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingConnections(), WaitMs);
    } else {
        // Long enough for a connection the client started at once to arrive.
        QTest::qWait(1000);
        QVERIFY(!listener.hasPendingConnections());
        // With publishing off, nothing is publishing and the label says nothing about MQTT, not
        // even a problem.
        QVERIFY(!m_window->publishing()->isPublishing());
        QVERIFY(!label().contains(QStringLiteral("MQTT")));
    }
    // The readings are shown either way.
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(), 1);
    QCOMPARE(m_window->models()->storedModel(DMMData::dmIR)->rowCount(), 1);
}

void TestMqttWindow::unworkableSettingsAreSaid_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("credentials"); // contents of a credentials file; null: none
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("said"); // part of the label's text
    // For the empty URL, the expected text is just the common prefix. No reason is checked.
    QTest::newRow("no URL") << ""
                            << "b" << QString() << ""
                            << "MQTT: not publishing";
    QTest::newRow("other scheme") << "http://127.0.0.1/p"
                                  << "b" << QString() << ""
                                  << "scheme must be mqtt";
    QTest::newRow("port 0") << "mqtt://127.0.0.1:0/p"
                            << "b" << QString() << ""
                            << "port must be 1 to 65535";
    QTest::newRow("password in the URL") << "mqtt://u:pw@127.0.0.1/p"
                                         << "b" << QString() << ""
                                         << "no user name or password";
    // The name containing an MQTT wildcard character must be echoed back in the label.
    QTest::newRow("wildcard in the name") << "mqtt://127.0.0.1:1/p"
                                          << "b+7" << QString() << ""
                                          << "b+7";
    // The second line, "colour=red", is the key that is not expected. The label must point at that
    // line.
    QTest::newRow("credentials file with a stray key") << "mqtt://127.0.0.1:1/p"
                                                       << "b"
                                                       << "username=u\ncolour=red\n"
                                                       << ""
                                                       << "line 2";
    // `/etc/hostname` is only some readable file. The problem here is pairing a CA file with the
    // plain `mqtt` scheme, so the label must mention `mqtts`.
    QTest::newRow("CA file for plain mqtt") << "mqtt://127.0.0.1:1/p"
                                            << "b" << QString() << "/etc/hostname"
                                            << "mqtts";
    // Found out only by trying.
    QTest::newRow("missing CA file") << "mqtts://127.0.0.1:1/p"
                                     << "b" << QString() << "/nonexistent/ca.pem"
                                     << "cannot read the CA file";
}

void TestMqttWindow::unworkableSettingsAreSaid()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, credentials);
    QFETCH(QString, caFile);
    QFETCH(QString, said);
    url.replace(QStringLiteral("{closed}"), QString::number(TestBroker::freePort()));
    QMap<QString, QString> options{
        {"MqttEnabled", "true"}, {"MqttUrl", url}, {"MqttName", name}, {"MqttCaFile", caFile}};
    // Only rows with credentials write a file. It is given owner-only read and write permissions
    // before its path goes into the options.
    if (!credentials.isNull()) {
        QFile file(QStringLiteral("broker.credentials"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(credentials.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        options.insert("MqttCredentials", file.fileName());
    }
    writeOptions(options);
    // One warning starting with "mqtt: " is expected from each row's problem.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^mqtt: "));
    makeWindow();
    step("wait for the problem to show");
    // Every row must end in the same "not publishing" prefix, whether the settings were rejected
    // at once or only after a connection attempt.
    QTRY_VERIFY2_WITH_TIMEOUT(label().startsWith(QStringLiteral("MQTT: not publishing")),
                              qPrintable(label()), WaitMs);
    QVERIFY2(label().contains(said), qPrintable(label()));
    // A password typed into the URL is not repeated on the screen.
    QVERIFY2(!label().contains(QStringLiteral("pw@")), qPrintable(label()));
    QVERIFY(!m_window->publishing()->isPublishing());
    // Bad settings must not stop the meter. All three readings still reach the live model.
    start();
    for (int i = 0; i < 3; ++i)
        feed(1.0f + float(i), false);
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(), 3);
    // Said once in the tool bar, never as a box.
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->texts().join('\n')));
    QVERIFY(label().contains(said));
}

void TestMqttWindow::dialogStartsAndStops()
{
    skipWithoutBroker();
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    TestSubscriber subscriber(QStringLiteral("window-sub"), false);
    QVERIFY(subscriber.start(broker.port(), QStringLiteral("line/#")));
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), WaitMs);
    makeWindow();
    start();
    // Fed before MQTT is switched on, this reading must not be published. That is why the first
    // published sequences below are 1 and 2 for readings 2.0 and 3.0.
    feed(1.0f, false); // before the option: not published

    // Fills the MQTT part of the options dialog once it is open, and accepts it.
    const auto runDialog = [this](bool on, const QString &url) {
        step("run the options dialog");
        bool done = false;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (waited.elapsed() > WaitMs)
                    qFatal("the options dialog did not open");
                return;
            }
            dialog->findChild<QCheckBox *>("cbMqttEnabled")->setChecked(on);
            dialog->findChild<QLineEdit *>("leMqttUrl")->setText(url);
            dialog->findChild<QLineEdit *>("leMqttName")->setText("bench4");
            poll.stop();
            done = true;
            dialog->accept();
        });
        poll.start(20);
        child<QAction>("actionOptions")->trigger();
        // `done` is set only by the timer before `accept`. It is checked after `trigger` returns,
        // to prove that the dialog was seen and filled in.
        QVERIFY(done);
    };

    runDialog(true, broker.url(QStringLiteral("line")));
    step("wait for the broker");
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.payloads(QStringLiteral("/status")).contains("online"),
                             WaitMs);
    feed(2.0f, false);
    feed(3.0f, false);
    QTRY_COMPARE_WITH_TIMEOUT(subscriber.sequences(), (QList<qint64>{1, 2}), WaitMs);
    // Kept in the options file, the password never.
    QSettings saved(QStringLiteral("options.ini"), QSettings::IniFormat);
    QCOMPARE(saved.value("MqttEnabled").toString(), QString("true"));
    QCOMPARE(saved.value("MqttUrl").toString(), broker.url(QStringLiteral("line")));

    // The same URL is kept while the box is unticked, so this checks switching off alone.
    runDialog(false, broker.url(QStringLiteral("line")));
    step("wait for offline");
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.payloads(QStringLiteral("/status")).contains("offline"),
                             WaitMs);
    QVERIFY(!m_window->publishing()->isPublishing());
    feed(4.0f, false);
    // Reading 4.0 is given 300 ms to show up wrongly. The sequences must still be only 1 and 2,
    // while the live model holds all four readings.
    QTest::qWait(300);
    QCOMPARE(subscriber.sequences(), (QList<qint64>{1, 2}));
    QVERIFY(!label().contains(QStringLiteral("MQTT")));
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(), 4);
}

void TestMqttWindow::brokerStartedLateGetsEveryReading()
{
    skipWithoutBroker();
    // A durable subscriber's session is on the broker's disk: it gets what
    // is published while the broker was away, once both are back.
    TestBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    // The `true` argument makes this the durable subscriber. Its subscription is made while the
    // broker is still up, before it is stopped.
    TestSubscriber subscriber(QStringLiteral("window-late"), true);
    QVERIFY(subscriber.start(broker.port(), QStringLiteral("plant/#")));
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), WaitMs);
    step("stop the broker");
    QVERIFY(broker.stop());

    writeOptions({{"MqttEnabled", "true"},
                  {"MqttUrl", broker.url(QStringLiteral("plant"))},
                  {"MqttName", "bench9"}});
    // One warning about losing the broker is expected while it is down.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^mqtt: lost the broker"));
    makeWindow();
    step("wait for the unreachable broker to be said");
    QTRY_VERIFY2_WITH_TIMEOUT(label().contains(QStringLiteral("readings wait")),
                              qPrintable(label()), WaitMs);
    // An unreachable broker still counts as publishing, and readings wait to be sent rather than
    // being dropped.
    QVERIFY(m_window->publishing()->isPublishing());
    start();
    constexpr int Count = 12;
    for (int i = 0; i < Count; ++i)
        feed(20.0f + float(i), i % 4 == 3);

    step("start the broker late");
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    // Reconnecting and draining the queue get 60 s, because the client's retry delay is not set
    // here.
    QTRY_VERIFY2_WITH_TIMEOUT(label().contains(QStringLiteral("plant/bench9/reading")),
                              qPrintable(label()), 60000);
    step("wait for the readings at the subscriber");
    // The wait allows more than `Count` payloads to arrive. Only then does the exact comparison of
    // sequences catch any duplicates.
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.payloads(QStringLiteral("/reading")).size() >= Count,
                             60000);
    QList<qint64> expected;
    for (int i = 1; i <= Count; ++i)
        expected << i;
    QCOMPARE(subscriber.sequences(), expected);
    const QList<QByteArray> payloads = subscriber.payloads(QStringLiteral("/reading"));
    for (int i = 0; i < Count; ++i) {
        const QJsonObject o = QJsonDocument::fromJson(payloads[i]).object();
        QCOMPARE(o.value("res").toObject().value("value").toDouble(), 20.0 + i);
        QCOMPARE(o.value("source").toString(), i % 4 == 3 ? QString("stored") : QString("live"));
    }
    // A missed count of zero means every queued reading was delivered.
    QCOMPARE(m_window->publishing()->missed(), 0);
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->texts().join('\n')));
}

void TestMqttWindow::refusedPublishersReadingsAreCounted()
{
    // A server that takes the connection, lets readings queue in the
    // publisher, then refuses the login.
    Listener listener;
    QVERIFY(listener.port() > 0);
    writeOptions({{"MqttEnabled", "true"},
                  {"MqttUrl", QStringLiteral("mqtt://127.0.0.1:%1/plant").arg(listener.port())},
                  {"MqttName", "bench9"}});
    // Two warnings starting with "mqtt: " are expected, one `ignoreMessage` for each. Each call
    // covers a single occurrence.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^mqtt: "));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^mqtt: "));
    makeWindow();
    step("wait for the connection");
    // The connection is accepted but left unanswered. The client therefore waits for the server's
    // answer while the readings below queue up.
    QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingConnections(), WaitMs);
    QVERIFY(listener.accept());
    start();
    constexpr int Count = 3;
    for (int i = 0; i < Count; ++i)
        feed(30.0f + float(i), false);
    QVERIFY(m_window->publishing()->isPublishing());
    // No reading counts as missed while the login is still unanswered.
    QCOMPARE(m_window->publishing()->missed(), 0);
    // CONNACK: session not present, return code 5 (not authorised).
    step("refuse the login");
    QVERIFY(listener.answer(QByteArray::fromHex("20020005")));
    QTRY_VERIFY2_WITH_TIMEOUT(label().contains(QStringLiteral("refused")), qPrintable(label()),
                              WaitMs);
    // The readings the refused publisher held are counted, not lost unseen.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->publishing()->missed(), qint64(Count), WaitMs);
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->texts().join('\n')));
}

QTEST_MAIN(TestMqttWindow)
#include "tst_mqttwindow.moc"
