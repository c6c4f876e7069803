#ifndef RECORDPUBLISHING_H
#define RECORDPUBLISHING_H

#include "mqttpublisher.h"

#include <QCommandLineOption>
#include <QObject>

#include <memory>

class MqttOutbox;
class QCommandLineParser;
class Recording;

// The --mqtt options of `irlog record`: each reading the recorder writes is
// also published to a broker, and the end of a recording waits (briefly) for
// the queue to go out before the process exits. Without --mqtt end() passes
// the status straight on. With the journal on, the publisher keeps its
// messages there until the broker has them (see MqttPublisher). Runs on the
// main thread.
class RecordPublishing : public QObject
{
    Q_OBJECT
public:
    // How long the end of a recording may spend sending what is queued.
    static constexpr int DrainTimeoutMs = 3000;

    RecordPublishing();
    ~RecordPublishing() override;

    void addOptions(QCommandLineParser &parser) const;
    // Reads the options (and the credentials); false with `error`, a usage error.
    [[nodiscard]] bool configure(const QCommandLineParser &parser, QString *error);
    // Publishes the readings of a started `recorder`; false with a message
    // on standard error.
    [[nodiscard]] bool start(Recording *recorder);
    // The recording ended with `status`: sends what is queued, then ended().
    void end(int status);

signals:
    void ended(int status);

private:
    const QCommandLineOption m_url;
    const QCommandLineOption m_name;
    const QCommandLineOption m_caFile;
    const QCommandLineOption m_credentials;
    const QCommandLineOption m_queueLimit;
    bool m_enabled = false;
    MqttPublisher::Settings m_settings;
    std::unique_ptr<MqttOutbox> m_outbox;
    std::unique_ptr<MqttPublisher> m_publisher;
    bool m_failed = false;
    int m_status = 0;
};

#endif // RECORDPUBLISHING_H
