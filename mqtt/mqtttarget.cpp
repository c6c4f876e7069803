/*
 * Turns a broker URL into an MqttTarget and builds topic names and printable addresses from one.
 * parse() reads the text with QUrl in strict mode and takes the transport and default port from
 * the Schemes table. It refuses user info, queries, fragments and bad ports, then trims the path
 * into a prefix whose levels must each pass isTopicLevel(). The target is written only when every
 * check passes, and topic() and address() just read its fields.
 */
#include "mqtttarget.h"

#include <QUrl>

namespace {

struct Scheme
{
    const char *name;
    bool tls;
    int defaultPort;
};

// The schemes understood, with their transport and usual port.
constexpr Scheme Schemes[] = {
    {"mqtt", false, 1883},
    {"mqtts", true, 8883},
};

} // namespace

bool MqttTarget::isTopicLevel(const QString &level)
{
    if (level.isEmpty())
        return false;
    // Refuses the level separator, both wildcards, C0 control characters and DEL; "hall3" passes,
    // "a+b" fails.
    for (const QChar c : level) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') ||
            c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool MqttTarget::parse(const QString &text, MqttTarget *target, QString *error)
{
    const QUrl url(text, QUrl::StrictMode);
    // A password typed into the URL is not repeated in the message.
    const QString shown = url.isValid() && !url.userInfo().isEmpty()
                              ? url.adjusted(QUrl::RemoveUserInfo).toString()
                              : text;
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("bad broker URL '%1': %2").arg(shown, why);
        return false;
    };
    if (text.trimmed().isEmpty() || !url.isValid())
        return fail(QStringLiteral("expected mqtt://host[:port]/prefix or mqtts://..."));
    const Scheme *scheme = nullptr;
    // Names in the table differ, so at most one row matches; no match leaves scheme null.
    for (const Scheme &s : Schemes) {
        if (url.scheme() == QLatin1String(s.name))
            scheme = &s;
    }
    if (!scheme)
        return fail(QStringLiteral("the scheme must be mqtt or mqtts"));
    if (url.host().isEmpty())
        return fail(QStringLiteral("no host"));
    if (!url.userInfo().isEmpty())
        return fail(QStringLiteral("no user name or password in the URL; use a credentials "
                                   "file or the environment"));
    if (url.hasQuery() || url.hasFragment())
        return fail(QStringLiteral("no '?' or '#' part allowed"));
    // QUrl gives -1 for no port and also for a port out of range; tell them apart.
    const int port = url.port(-1);
    const QString authority = url.authority(QUrl::FullyEncoded);
    // "host:99999" has a colon yet port -1, so it is refused; "[::1]" with no port also has colons
    // but ends in ']', so it is not.
    if (port == -1 && authority.contains(QLatin1Char(':')) && !authority.endsWith(QLatin1Char(']')))
        return fail(QStringLiteral("the port must be 1 to 65535"));
    // An explicit port 0 is not reported as -1, so the check above misses it and this one refuses
    // it.
    if (port == 0)
        return fail(QStringLiteral("the port must be 1 to 65535"));

    QString prefix = url.path(QUrl::FullyDecoded);
    while (prefix.startsWith(QLatin1Char('/')))
        prefix.remove(0, 1);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (!prefix.isEmpty()) {
        for (const QString &level : prefix.split(QLatin1Char('/'))) {
            if (!isTopicLevel(level))
                return fail(QStringLiteral("the prefix '%1' is not a topic name without "
                                           "wildcards or empty levels")
                                .arg(prefix));
        }
    }
    target->tls = scheme->tls;
    target->host = url.host();
    target->port = port == -1 ? scheme->defaultPort : port;
    target->prefix = prefix;
    return true;
}

QString MqttTarget::topic(const QString &tester, const QString &leaf) const
{
    const QString tail = tester + QLatin1Char('/') + leaf;
    return prefix.isEmpty() ? tail : prefix + QLatin1Char('/') + tail;
}

QString MqttTarget::address() const
{
    // An IPv6 host holds colons itself, so brackets keep the last ':' as the port separator.
    const QString h =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return h + QLatin1Char(':') + QString::number(port);
}
