#ifndef MQTTTARGET_H
#define MQTTTARGET_H

#include <QString>

// Where readings go: a broker and a topic prefix, parsed from
// "mqtt://host[:port]/prefix" (plain TCP, port 1883 by default) or
// "mqtts://host[:port]/prefix" (TLS, port 8883). The prefix may have several
// levels ("plant/hall3") or none; user names and passwords are refused in the
// URL so that they never show in a process list.
struct MqttTarget
{
    bool tls = false;
    QString host;
    int port = 0;
    QString prefix; // without leading or trailing '/'; may be empty

    // The target of `url`; false with `error` set when it is not one.
    [[nodiscard]] static bool parse(const QString &url, MqttTarget *target, QString *error);

    // True when `level` can be one level of a topic name: not empty, no '/',
    // no wildcard ('+', '#'), no control character.
    static bool isTopicLevel(const QString &level);

    // "<prefix>/<tester>/<leaf>", or "<tester>/<leaf>" without a prefix.
    QString topic(const QString &tester, const QString &leaf) const;
    // "host:port" for messages ("[::1]:1883" for an IPv6 address).
    QString address() const;
};

#endif // MQTTTARGET_H
