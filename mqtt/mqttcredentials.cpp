/*
 * Loads the user name and password for a broker either from a small key=value file or from two
 * environment variables. fromFile opens the file, refuses one that is too large, warns about loose
 * permissions, then parses it line by line. Both readers end in the shared check, and only after
 * it passes do they write the caller's struct. On any failure the struct keeps its old value and
 * only `error` is set.
 */
#include "mqttcredentials.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A file bigger than this is not a credentials file.
constexpr qint64 MaxFileSize = 64 * 1024;

// `where` names the source in the message, such as the file path or "the environment". An empty
// user name with an empty password passes and means anonymous.
bool check(const MqttCredentials &c, const QString &where, QString *error)
{
    if (c.username.isEmpty() && !c.password.isEmpty()) {
        *error = QStringLiteral("%1 gives a password without a user name").arg(where);
        return false;
    }
    return true;
}

} // namespace

bool MqttCredentials::fromFile(const QString &path, MqttCredentials *credentials, QString *error,
                               QString *warning)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("cannot read the credentials file %1: %2").arg(path, file.errorString());
        return false;
    }
    // The test is strictly greater, so a 65536-byte file is read and a 65537-byte file is refused
    // before anything is read.
    if (file.size() > MaxFileSize) {
        *error = QStringLiteral("the credentials file %1 is too big").arg(path);
        return false;
    }
    // These bits only set `warning` and the read goes on. `warning` is never cleared here, so with
    // tight permissions the caller's earlier value stays.
    const QFileDevice::Permissions open =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (QFileInfo(path).permissions() & open)
        *warning = QStringLiteral("the credentials file %1 can be read by others (chmod 600 it)")
                       .arg(path);
    MqttCredentials result;
    // A trailing newline leaves an empty last element, which the blank-line test skips. Chopping
    // '\r' lets CRLF files parse.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        // Only the key is trimmed, not the value. "password = s" gives the value " s", leading
        // space kept, and "password=a=b" gives "a=b". When a key repeats, the later line wins.
        const int eq = line.indexOf('=');
        const QByteArray key = eq < 0 ? line.trimmed() : line.left(eq).trimmed();
        const QString value = QString::fromUtf8(eq < 0 ? QByteArray() : line.mid(eq + 1));
        if (eq >= 0 && key == "username") {
            result.username = value;
        } else if (eq >= 0 && key == "password") {
            result.password = value;
        } else {
            // The line itself is not shown: it may be a password.
            *error = QStringLiteral("%1 line %2: expected username=... or password=...")
                         .arg(path)
                         .arg(i + 1);
            return false;
        }
    }
    // Runs after every line is read, so a password line may come before the user name line.
    if (!check(result, path, error))
        return false;
    *credentials = result;
    return true;
}

// Unset variables read as empty strings, so with neither set this succeeds with anonymous
// credentials.
bool MqttCredentials::fromEnvironment(const QProcessEnvironment &environment,
                                      MqttCredentials *credentials, QString *error)
{
    MqttCredentials result;
    result.username = environment.value(QStringLiteral("IRLOG_MQTT_USERNAME"));
    result.password = environment.value(QStringLiteral("IRLOG_MQTT_PASSWORD"));
    if (!check(result, QStringLiteral("the environment"), error))
        return false;
    *credentials = result;
    return true;
}
