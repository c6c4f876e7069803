#ifndef MQTTCREDENTIALS_H
#define MQTTCREDENTIALS_H

#include <QProcessEnvironment>
#include <QString>

// The user name and password a broker may ask for, never taken from a
// command line. A credentials file holds "username=NAME" and
// "password=SECRET" lines (blank lines and lines starting with '#' are
// skipped; the value is everything after the first '='). Without a file the
// environment's IRLOG_MQTT_USERNAME and IRLOG_MQTT_PASSWORD are used. A
// password without a user name is refused.
struct MqttCredentials
{
    QString username; // empty: connect anonymously
    QString password;

    // Reads `path`; false with `error` set when it cannot be read or holds
    // anything but the two keys. `warning` is set when others may read it.
    [[nodiscard]] static bool fromFile(const QString &path, MqttCredentials *credentials,
                                       QString *error, QString *warning);
    [[nodiscard]] static bool fromEnvironment(const QProcessEnvironment &environment,
                                              MqttCredentials *credentials, QString *error);
};

#endif // MQTTCREDENTIALS_H
