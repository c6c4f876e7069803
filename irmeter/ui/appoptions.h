#ifndef APPOPTIONS_H
#define APPOPTIONS_H

#include "settingsscreen.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The settings kept in the INI file "options.ini": window geometry, splitter,
// interface language, the three recording options, whether a lost cable
// is waited for, how much the session journal keeps, and the MQTT publishing
// switch with where it publishes. A missing file or key
// gives the default, which records every reading. The file is read through
// SettingsScreen, never by the framework's settings reader, so a damaged
// file costs the damaged keys their values and nothing more.
struct AppOptions
{
    // Settings file, relative to the working directory.
    static QString defaultFileName();

    // Largest sample-point limit and sample interval the options dialog
    // offers.
    static constexpr int MaxSamplePoints = 999999999;
    static constexpr int MaxSampleInterval = 999999999;
    // Largest pane size the settings file may give the main splitter.
    static constexpr int MaxSplitterSize = 100000;
    // Largest journal limits the options dialog offers: a century, a TiB.
    static constexpr int MaxJournalDays = 36500;
    static constexpr int MaxJournalMiB = 1048576;
    static constexpr int DefaultJournalDays = 365;
    static constexpr int DefaultJournalMiB = 2048;

    QByteArray geometry;      // from QWidget::saveGeometry(); empty when none
    QList<int> splitterSizes; // the two panes of the main splitter where the user left them
    QString language = QStringLiteral("0"); // "zh_CN", "en_US", or "0" when never chosen
    int samplePoints = -1;                  // most rows the Live table records; -1 no limit
    int sampleInterval = 0;                 // ms between two recorded readings; 0 every reading
    bool recordAtTesttime = false;          // record only readings taken while a test runs
    bool reconnect = false; // a lost cable is waited for and reopened, not reported and stopped
    // Ended journal sessions are kept this many days and up to this many MiB
    // of readings, the oldest going first; 0 is no limit.
    int journalMaxDays = DefaultJournalDays;
    int journalMaxMiB = DefaultJournalMiB;

    // Publishing each reading to an MQTT broker (off unless switched on).
    // The user name and password are never kept here: `mqttCredentials` names
    // a file of "username=" and "password=" lines.
    bool mqttEnabled = false;
    QString mqttUrl;         // mqtt://host[:port]/prefix or mqtts://...
    QString mqttName;        // tester name in the topics; empty: the host name
    QString mqttCredentials; // credentials file; empty: anonymous
    QString mqttCaFile;      // certificate authorities for mqtts://; empty: the system's

    // Reads the file. A "SamplePoints" that is not -1 or a positive number,
    // a "SampleInterval" that is not a number of zero or more, and a
    // "RecordAtTesttime", "Reconnect" or "MqttEnabled" that is not true/false,
    // yes/no, on/off or 1/0 (in any case), and a "JournalMaxDays" or
    // "JournalMaxMiB" that is not a number of zero or more are logged and
    // replaced by their defaults, so a damaged file never stops recording nor
    // empties the journal. Numbers above the dialog's maximum are lowered
    // to it, with a log line, so the dialog shows what is in force.
    // "SplitterSizes" must be two whole numbers from 0 to MaxSplitterSize
    // separated by a space, not both 0; otherwise it is logged and left out,
    // and the window keeps its initial proportion.
    static AppOptions load(const QString &fileName = defaultFileName());

    // The options held by a screened file; `source` names it in log lines.
    static AppOptions fromScreened(const SettingsScreen::Result &screened, const QString &source);

    // Writes "geometry", "SplitterSizes" (when there are sizes), "Language",
    // "SamplePoints", "SampleInterval", "RecordAtTesttime", "Reconnect",
    // "JournalMaxDays", "JournalMaxMiB", "MqttEnabled", "MqttUrl", "MqttName",
    // "MqttCredentials" and "MqttCaFile", in this order, into a new file that replaces the
    // old one whole; keys the program does not use are not carried over.
    // False (and a log line) when the file could not be written.
    [[nodiscard]] bool save(const QString &fileName = defaultFileName()) const;
};

#endif // APPOPTIONS_H
