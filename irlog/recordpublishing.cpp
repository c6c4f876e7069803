/*
 * Adds the MQTT options to a command line, checks them in configure(), then in start() builds a
 * publisher for a started recording and taps each written reading into it. The calls come in the
 * order addOptions, configure, start, end. configure() fills m_settings, and start() fills in the
 * tester name from the cable's serial once that is known. end() asks the publisher to send what is
 * queued, and ended() follows only when it has closed. The closed handler turns dropped or unsent
 * readings, or a publisher failure, into a non-zero status, so ended() can carry a worse status
 * than end() was given.
 */
#include "recordpublishing.h"

#include "journaloutbox.h"
#include "readingwriter.h"
#include "recording.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

// Prefixes each message with "irlog: mqtt: " and writes it to standard error as one line.
void say(const QString &line)
{
    QTextStream(stderr) << "irlog: mqtt: " << line << '\n';
}

} // namespace

// The queue limit has the default value "100000", so parser.value() returns it even when
// --queue-limit is not given.
RecordPublishing::RecordPublishing()
    : m_url(QStringLiteral("mqtt"),
            QStringLiteral("Also publish each reading to an MQTT broker: mqtt://host[:port]/prefix "
                           "or mqtts://host[:port]/prefix."),
            QStringLiteral("URL")),
      m_name(QStringLiteral("name"),
             QStringLiteral("Tester name in the topics (default: the cable's serial number)."),
             QStringLiteral("NAME")),
      m_caFile(QStringLiteral("cafile"),
               QStringLiteral("Certificate authorities for mqtts:// (default: the system's)."),
               QStringLiteral("FILE")),
      m_credentials(QStringLiteral("credentials"),
                    QStringLiteral("Broker user name and password: a file of username=... and "
                                   "password=... lines (default: IRLOG_MQTT_USERNAME and "
                                   "IRLOG_MQTT_PASSWORD)."),
                    QStringLiteral("FILE")),
      m_queueLimit(QStringLiteral("queue-limit"),
                   QStringLiteral("Readings held while the broker is away; beyond that the "
                                  "oldest are dropped and counted (default 100000)."),
                   QStringLiteral("N"), QStringLiteral("100000"))
{}

RecordPublishing::~RecordPublishing() = default;

void RecordPublishing::addOptions(QCommandLineParser &parser) const
{
    parser.addOptions({m_url, m_name, m_caFile, m_credentials, m_queueLimit});
}

bool RecordPublishing::configure(const QCommandLineParser &parser, QString *error)
{
    m_enabled = parser.isSet(m_url);
    if (!m_enabled) {
        // Without --mqtt, any dependent option is a usage error rather than being ignored; "--name
        // bench" alone gives "--name needs --mqtt".
        for (const QCommandLineOption *option :
             {&m_name, &m_caFile, &m_credentials, &m_queueLimit}) {
            if (parser.isSet(*option)) {
                *error = QStringLiteral("--%1 needs --mqtt").arg(option->names().constFirst());
                return false;
            }
        }
        return true;
    }
    if (!MqttTarget::parse(parser.value(m_url), &m_settings.target, error))
        return false;
    // An empty name here means the cable's serial, which start() fills in later; only a name given
    // explicitly is checked now.
    m_settings.tester = parser.value(m_name);
    if (parser.isSet(m_name) && !MqttTarget::isTopicLevel(m_settings.tester)) {
        *error = QStringLiteral("--name must be one topic level: not empty, no '/', '+' or '#'");
        return false;
    }
    m_settings.caFile = parser.value(m_caFile);
    if (!m_settings.caFile.isEmpty() && !m_settings.target.tls) {
        *error = QStringLiteral("--cafile needs an mqtts:// URL");
        return false;
    }
    bool ok = false;
    // toInt() fails on text such as "" or "1e5", and values below 1 are rejected, so the limit is
    // at least one.
    m_settings.queueLimit = parser.value(m_queueLimit).toInt(&ok);
    if (!ok || m_settings.queueLimit < 1) {
        *error = QStringLiteral("--queue-limit needs a positive whole number");
        return false;
    }
    // Credentials come either from the file or from the environment, never both; a warning from
    // the file is printed and does not stop the run.
    if (parser.isSet(m_credentials)) {
        QString warning;
        if (!MqttCredentials::fromFile(parser.value(m_credentials), &m_settings.credentials, error,
                                       &warning))
            return false;
        if (!warning.isEmpty())
            say(warning);
    } else if (!MqttCredentials::fromEnvironment(QProcessEnvironment::systemEnvironment(),
                                                 &m_settings.credentials, error)) {
        return false;
    }
    return true;
}

bool RecordPublishing::start(Recording *recorder)
{
    // Without --mqtt there is nothing to start, so callers may call this whatever the options
    // were.
    if (!m_enabled)
        return true;
    // The serial is only known once the recording has started, which is why this fallback is
    // resolved here and not in configure().
    if (m_settings.tester.isEmpty())
        m_settings.tester = recorder->cableSerial();
    if (!MqttTarget::isTopicLevel(m_settings.tester)) {
        say(m_settings.tester.isEmpty()
                ? QStringLiteral("the cable has no serial number; name the tester with --name")
                : QStringLiteral("the cable's serial '%1' cannot be a topic level; name the "
                                 "tester with --name")
                      .arg(m_settings.tester));
        return false;
    }
    m_publisher = std::make_unique<MqttPublisher>(m_settings);
    MqttPublisher *publisher = m_publisher.get();
    // With a session journal, the outbox is made before the publisher starts and is named by the
    // scheme, the broker address and the reading topic.
    if (Journal *journal = recorder->journal()) {
        const MqttTarget &t = m_settings.target;
        m_outbox = std::make_unique<JournalOutbox>(
            journal, QStringLiteral("%1://%2/%3")
                         .arg(t.tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), t.address(),
                              t.topic(m_settings.tester, QStringLiteral("reading"))));
        publisher->setOutbox(m_outbox.get());
    }
    // When the publisher does not start, none of the connections below are made and no reading is
    // tapped.
    if (!publisher->start()) {
        say(publisher->errorString());
        return false;
    }
    const QString topic = m_settings.target.topic(m_settings.tester, QStringLiteral("reading"));
    connect(publisher, &MqttPublisher::connected, this, [this, topic] {
        say(QStringLiteral("connected to %1, publishing to %2")
                .arg(m_settings.target.address(), topic));
    });
    connect(publisher, &MqttPublisher::connectionLost, this, [this](const QString &reason) {
        say(QStringLiteral("lost the broker at %1 (%2); readings are queued until it is back")
                .arg(m_settings.target.address(), reason));
    });
    connect(publisher, &MqttPublisher::queueOverflowing, this, [](int limit) {
        say(QStringLiteral("queue full (%1 readings): dropping the oldest").arg(limit));
    });
    connect(publisher, &MqttPublisher::queueSpilling, this, [](int limit) {
        say(QStringLiteral("queue full (%1 readings): later readings wait in the journal")
                .arg(limit));
    });
    // A publisher failure ends the recording with status 1, and m_failed keeps that fact for the
    // closed handler.
    connect(publisher, &MqttPublisher::failed, this, [this, recorder](const QString &reason) {
        say(reason);
        m_failed = true;
        recorder->finish(1);
    });
    // closed comes after close() in end(); ended() is emitted only here, so the process waits for
    // the drain.
    connect(publisher, &MqttPublisher::closed, this, [this, publisher] {
        const MqttPublisher::Counts counts = publisher->counts();
        say(publisher->summary());
        // Readings that never reached the broker make the run a failure.
        if (counts.dropped > 0 || counts.unsent > 0 || m_failed)
            m_status = qMax(m_status, 1);
        emit ended(m_status);
    });
    // The tap runs after each reading is written, so only readings the writer took are published,
    // each as its JSON object.
    recorder->setReadingTap([publisher](const Reading &reading) {
        publisher->publish(ReadingWriter::jsonObject(reading));
    });
    return true;
}

void RecordPublishing::end(int status)
{
    // Stored first because the closed handler reads m_status once the drain is over.
    m_status = status;
    // Without a publisher (no --mqtt, or start() failed before making one) ended() is emitted at
    // once, inside this call.
    if (!m_publisher) {
        emit ended(status);
        return;
    }
    // DrainTimeoutMs limits the time spent sending the queue to 3000 ms.
    m_publisher->close(DrainTimeoutMs);
}
