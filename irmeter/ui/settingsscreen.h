#ifndef SETTINGSSCREEN_H
#define SETTINGSSCREEN_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Reads the settings file "options.ini" without handing it to the
// framework's settings reader. That reader decodes every value of a section
// as soon as one key of it is asked for, and trusts serialized values: a
// single line such as `x=@Variant(\0\0\0G\x10\0\0\0)` makes it allocate a
// polygon of 2^28 points and the program dies at every start.
//
// The file is cut into lines, sections, keys and values by the same rules
// the framework's INI reader applies (quoting, backslash escapes, comma
// lists, comments, the [General] section, a UTF-8 byte-order mark), so a
// file written by the framework reads back the same. Only keys of the
// general section are kept, and only as text. A value the framework would
// decode as a serialized type, that is any value starting with '@' other
// than the escaped "@@", is refused with a log line naming the key; the
// window geometry alone may hold "@ByteArray(...)", whose bytes are taken
// as they stand and never decoded further. A list of values is refused too:
// none of the settings is a list. Files over MaxFileSize are refused whole,
// so a damaged file never costs more memory than that.
//
// Stateless; runs on the calling thread.
class SettingsScreen
{
public:
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    struct Result
    {
        QHash<QString, QString> text;     // general-section keys holding one plain value
        QHash<QString, QByteArray> bytes; // "@ByteArray(...)" of the keys allowed to hold bytes
        QStringList refused;              // keys whose value was refused, in file order
    };

    // Reads and screens `fileName`. A missing file gives an empty result
    // without a log line; an unreadable or oversized one gives an empty
    // result and a log line.
    [[nodiscard]] static Result readFile(const QString &fileName);

    // Screens file contents; `source` names the file in log lines.
    [[nodiscard]] static Result screen(const QByteArray &data, const QString &source);
};

#endif // SETTINGSSCREEN_H
