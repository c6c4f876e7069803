#ifndef TESTBROKER_H
#define TESTBROKER_H

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A mosquitto broker of the test's own: listens on 127.0.0.1 only, on a free
// port, with a configuration file written here; stopped by its process id.
// Subscribers' sessions survive a stop and start (persistence in the
// temporary folder), so a test subscriber misses nothing while it is away.
// Used on the test's main thread.
class TestBroker
{
public:
    TestBroker();
    ~TestBroker();

    // The mosquitto program, or empty when it is not installed.
    static QString program();

    // With a user: anonymous clients are refused. Call before start().
    [[nodiscard]] bool addUser(const QString &user, const QString &password);
    // Starts (again, on the same port) and waits until it accepts clients.
    [[nodiscard]] bool start();
    // Stops it with SIGTERM and waits until it has ended.
    [[nodiscard]] bool stop();

    int port() const { return m_port; }
    QString url(const QString &prefix) const;
    QString log() const { return m_log; }

    // A port on 127.0.0.1 that nothing listens on right now.
    static int freePort();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_users = false;
    QString m_log;
};

#endif // TESTBROKER_H
