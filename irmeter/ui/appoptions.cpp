/*
 * Turns the screened text and byte values of the settings file into an AppOptions, and writes them
 * back. A key is read only when present. A value that does not parse or lies below its range is
 * logged with the file name and leaves the field as AppOptions starts it; a number above its
 * largest allowed value is clamped and logged. save() writes every field through QSettings into a
 * scratch file, then puts that file's bytes in place of the target with QSaveFile.
 */
#include "appoptions.h"

#include "irmeterlogging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

namespace {
// fromScreened() and save() use the same key names, so a value written is found again by the next
// load.
const char KeyGeometry[] = "geometry";
const char KeySplitterSizes[] = "SplitterSizes";
const char KeyLanguage[] = "Language";
const char KeySamplePoints[] = "SamplePoints";
const char KeySampleInterval[] = "SampleInterval";
const char KeyRecordAtTesttime[] = "RecordAtTesttime";
const char KeyReconnect[] = "Reconnect";
const char KeyJournalMaxDays[] = "JournalMaxDays";
const char KeyJournalMaxMiB[] = "JournalMaxMiB";
const char KeyMqttEnabled[] = "MqttEnabled";
const char KeyMqttUrl[] = "MqttUrl";
const char KeyMqttName[] = "MqttName";
const char KeyMqttCredentials[] = "MqttCredentials";
const char KeyMqttCaFile[] = "MqttCaFile";

// The spellings of a switch that the settings file accepts, compared
// without regard to case.
struct SwitchWord
{
    const char *word;
    bool on;
};
// Compared after trimming and without regard to case, so " Yes " means on and "OFF" means off.
const SwitchWord SwitchWords[] = {{"true", true}, {"false", false}, {"1", true},  {"0", false},
                                  {"yes", true},  {"no", false},    {"on", true}, {"off", false}};

// On no match, ok is false and the returned value means nothing; each caller then keeps its field
// unchanged.
bool parseSwitch(const QString &text, bool *ok)
{
    const QString word = text.trimmed();
    for (const SwitchWord &w : SwitchWords) {
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0) {
            *ok = true;
            return w.on;
        }
    }
    *ok = false;
    return false;
}

// Reads a whole number; false when the text is none. Read wide so that a
// number beyond int is seen as such, not truncated.
bool parseNumber(const QString &text, qlonglong *value)
{
    // A SamplePoints of "3000000000" parses here and reaches the above-maximum branch, so it is
    // clamped rather than ignored as not a number.
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}
} // namespace

QString AppOptions::defaultFileName()
{
    return QStringLiteral("options.ini");
}

AppOptions AppOptions::load(const QString &fileName)
{
    return fromScreened(SettingsScreen::readFile(fileName), fileName);
}

AppOptions AppOptions::fromScreened(const SettingsScreen::Result &screened, const QString &source)
{
    AppOptions options;
    qlonglong number = 0;
    // present() and text() look only at the text map; the geometry comes from the bytes map
    // instead.
    const auto present = [&](const char *key) {
        return screened.text.contains(QLatin1String(key));
    };
    const auto text = [&](const char *key) { return screened.text.value(QLatin1String(key)); };

    options.geometry = screened.bytes.value(QLatin1String(KeyGeometry));
    if (present(KeySplitterSizes)) {
        // Two pane sizes, "310 620"; a comma would make the value a list.
        const QStringList parts =
            text(KeySplitterSizes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<int> sizes;
        for (const QString &part : parts) {
            // A part is kept only when it is a number from 0 to MaxSplitterSize. Dropped parts
            // make the size test below fail.
            if (parseNumber(part, &number) && number >= 0 && number <= MaxSplitterSize)
                sizes << int(number);
        }
        // Needs exactly two parts, both valid, with a non-zero sum. "310 620" is taken; "0 0",
        // "310 x" and "1 2 3" are ignored with a warning.
        if (parts.size() == 2 && sizes.size() == 2 && sizes[0] + sizes[1] > 0) {
            options.splitterSizes = sizes;
        } else {
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: ignoring SplitterSizes \"%1\" in "
                                  "%2 (expected two pane sizes); using the "
                                  "initial proportion")
                       .arg(text(KeySplitterSizes), source);
        }
    }
    // Taken as written, without any check.
    if (present(KeyLanguage))
        options.language = text(KeyLanguage);

    if (present(KeySamplePoints)) {
        // Accepts -1 or any number from 1 up, so "0" and "-5" are ignored. A value above
        // MaxSamplePoints is clamped in the next branch, so the int cast at the end only sees
        // values in range.
        if (!parseNumber(text(KeySamplePoints), &number) || number == 0 || number < -1) {
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: ignoring SamplePoints \"%1\" in "
                                  "%2 (expected -1 or a positive number); "
                                  "recording without a limit")
                       .arg(text(KeySamplePoints), source);
        } else if (number > MaxSamplePoints) {
            options.samplePoints = MaxSamplePoints;
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: SamplePoints %1 in %2 is above "
                                  "the largest limit; using %3")
                       .arg(text(KeySamplePoints), source, QString::number(MaxSamplePoints));
        } else {
            options.samplePoints = int(number);
        }
    }

    if (present(KeySampleInterval)) {
        // Any interval from 0 up is accepted. One above MaxSampleInterval is clamped.
        if (!parseNumber(text(KeySampleInterval), &number) || number < 0) {
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: ignoring SampleInterval \"%1\" "
                                  "in %2 (expected milliseconds, 0 or more); "
                                  "recording every reading")
                       .arg(text(KeySampleInterval), source);
        } else if (number > MaxSampleInterval) {
            options.sampleInterval = MaxSampleInterval;
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: SampleInterval %1 in %2 is "
                                  "above the longest interval; using %3")
                       .arg(text(KeySampleInterval), source, QString::number(MaxSampleInterval));
        } else {
            options.sampleInterval = int(number);
        }
    }

    if (present(KeyRecordAtTesttime)) {
        bool ok = false;
        const bool on = parseSwitch(text(KeyRecordAtTesttime), &ok);
        if (ok) {
            options.recordAtTesttime = on;
        } else {
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: ignoring RecordAtTesttime \"%1\" "
                                  "in %2 (expected true or false); recording "
                                  "whether or not a test runs")
                       .arg(text(KeyRecordAtTesttime), source);
        }
    }
    if (present(KeyReconnect)) {
        bool ok = false;
        const bool on = parseSwitch(text(KeyReconnect), &ok);
        if (ok) {
            options.reconnect = on;
        } else {
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: ignoring Reconnect \"%1\" in %2 (expected true "
                                  "or false); a lost cable stops the link")
                       .arg(text(KeyReconnect), source);
        }
    }
    if (present(KeyMqttEnabled)) {
        bool ok = false;
        const bool on = parseSwitch(text(KeyMqttEnabled), &ok);
        if (ok) {
            options.mqttEnabled = on;
        } else {
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: ignoring MqttEnabled \"%1\" in %2 (expected true "
                                  "or false); not publishing")
                       .arg(text(KeyMqttEnabled), source);
        }
    }
    // Read whether or not the key is present. An absent key gives an empty string, which replaces
    // the starting value. Surrounding spaces are dropped.
    options.mqttUrl = text(KeyMqttUrl).trimmed();
    options.mqttName = text(KeyMqttName).trimmed();
    options.mqttCredentials = text(KeyMqttCredentials).trimmed();
    options.mqttCaFile = text(KeyMqttCaFile).trimmed();

    // The journal's limits: 0 or more, 0 being no limit.
    const struct
    {
        const char *key;
        int maximum;
        int fallback;
        int *value;
        const char *unit;
    } limits[] = {
        {KeyJournalMaxDays, MaxJournalDays, DefaultJournalDays, &options.journalMaxDays, "days"},
        {KeyJournalMaxMiB, MaxJournalMiB, DefaultJournalMiB, &options.journalMaxMiB, "MiB"},
    };
    // Both journal limits share one check through this table; value points into options. fallback
    // only appears in the warning text, because an invalid value leaves the field as it was.
    for (const auto &limit : limits) {
        if (!present(limit.key))
            continue;
        const QString value = text(limit.key);
        // A negative or non-numeric value is ignored, and the warning quotes the raw text. For
        // example, JournalMaxDays "-3" keeps the field unchanged.
        if (!parseNumber(value, &number) || number < 0) {
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: ignoring %1 \"%2\" in %3 (expected %4, 0 or "
                                  "more); keeping the journal to %5 %4")
                       .arg(QLatin1String(limit.key), value, source, QLatin1String(limit.unit),
                            QString::number(limit.fallback));
        } else if (number > limit.maximum) {
            *limit.value = limit.maximum;
            qCWarning(irmSettings).noquote()
                << QStringLiteral("loadSetting: %1 %2 in %3 is above the largest limit; using %4")
                       .arg(QLatin1String(limit.key), value, source,
                            QString::number(limit.maximum));
        } else {
            *limit.value = int(number);
        }
    }
    return options;
}

bool AppOptions::save(const QString &fileName) const
{
    // The framework's writer reads the old file to merge into it, decoding
    // every value it holds, damaged ones included. So the settings are
    // written into a new file of their own, which then replaces the old one
    // in one step.
    QTemporaryDir scratch;
    QByteArray contents;
    // scratch and its file are removed when it goes out of scope. If it could not be made,
    // contents stay empty and the target is never opened.
    bool written = scratch.isValid();
    if (written) {
        const QString scratchFile = scratch.filePath(QStringLiteral("options.ini"));
        {
            // The inner scope ends this QSettings before the scratch file is read back, so the
            // bytes read are the synced ones.
            QSettings settings(scratchFile, QSettings::IniFormat);
            settings.setValue(QLatin1String(KeyGeometry), geometry);
            // The sizes are saved only as a pair. Any other count leaves the key out, and the next
            // load keeps the field as AppOptions starts it.
            if (splitterSizes.size() == 2)
                settings.setValue(
                    QLatin1String(KeySplitterSizes),
                    QStringLiteral("%1 %2").arg(splitterSizes[0]).arg(splitterSizes[1]));
            settings.setValue(QLatin1String(KeyLanguage), language);
            settings.setValue(QLatin1String(KeySamplePoints), samplePoints);
            settings.setValue(QLatin1String(KeySampleInterval), sampleInterval);
            settings.setValue(QLatin1String(KeyRecordAtTesttime), recordAtTesttime);
            settings.setValue(QLatin1String(KeyReconnect), reconnect);
            settings.setValue(QLatin1String(KeyMqttEnabled), mqttEnabled);
            settings.setValue(QLatin1String(KeyMqttUrl), mqttUrl);
            settings.setValue(QLatin1String(KeyMqttName), mqttName);
            settings.setValue(QLatin1String(KeyMqttCredentials), mqttCredentials);
            settings.setValue(QLatin1String(KeyMqttCaFile), mqttCaFile);
            settings.setValue(QLatin1String(KeyJournalMaxDays), journalMaxDays);
            settings.setValue(QLatin1String(KeyJournalMaxMiB), journalMaxMiB);
            settings.sync();
            written = settings.status() == QSettings::NoError;
        }
        QFile scratchIn(scratchFile);
        written = written && scratchIn.open(QIODevice::ReadOnly);
        if (written)
            contents = scratchIn.readAll();
    }

    QSaveFile out(fileName);
    // Where no new file may be made beside it, the old one is overwritten.
    out.setDirectWriteFallback(true);
    // Short-circuits: a failed scratch step skips opening the target, and a short write or a
    // failed commit fails the whole save. QSaveFile discards output that was never committed.
    written = written && out.open(QIODevice::WriteOnly) && out.write(contents) == contents.size() &&
              out.commit();
    // Every failure ends here with one warning that names only the target file.
    if (!written) {
        qCWarning(irmSettings).noquote()
            << QStringLiteral("saveSetting: could not write %1").arg(fileName);
        return false;
    }
    return true;
}
