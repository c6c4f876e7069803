#include "testbroker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int WaitMs = 20000;
}

TestBroker::TestBroker() : m_port(freePort()) {}

TestBroker::~TestBroker()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(WaitMs);
    }
}

QString TestBroker::program()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            QStringLiteral("mosquitto"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    return found;
}

int TestBroker::freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

QString TestBroker::url(const QString &prefix) const
{
    return QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(m_port).arg(prefix);
}

bool TestBroker::addUser(const QString &user, const QString &password)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd"));
    if (tool.isEmpty())
        return false;
    const QString file = m_dir.filePath(QStringLiteral("passwd"));
    QStringList args{QStringLiteral("-b"), file, user, password};
    if (!m_users)
        args.prepend(QStringLiteral("-c"));
    const int rc = QProcess::execute(tool, args);
    m_users = rc == 0;
    return m_users;
}

bool TestBroker::start()
{
    if (m_port == 0 || !m_dir.isValid())
        return false;
    const QString config = m_dir.filePath(QStringLiteral("mosquitto.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "listener " + QByteArray::number(m_port) + " 127.0.0.1\n";
    text += "persistence true\npersistence_location " + m_dir.path().toUtf8() + "/\n";
    // Started as root, mosquitto would drop to its own user and could not
    // read this folder.
    if (::geteuid() == 0)
        text += "user root\n";
    text += "max_queued_messages 0\nlog_type error\nlog_type warning\nlog_type notice\n";
    if (m_users)
        text += "allow_anonymous false\npassword_file " +
                m_dir.filePath(QStringLiteral("passwd")).toUtf8() + "\n";
    else
        text += "allow_anonymous true\n";
    file.write(text);
    file.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program(), {QStringLiteral("-c"), config});
    if (!m_process.waitForStarted(WaitMs))
        return false;
    // Ready once the listening socket accepts a connection.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < WaitMs && m_process.state() == QProcess::Running) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(m_port));
        const bool up = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        if (up)
            return true;
        m_process.waitForReadyRead(50);
        m_log += QString::fromLocal8Bit(m_process.readAll());
    }
    return false;
}

bool TestBroker::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.terminate(); // SIGTERM to its process id
    const bool ended = m_process.waitForFinished(WaitMs);
    m_log += QString::fromLocal8Bit(m_process.readAll());
    return ended;
}
