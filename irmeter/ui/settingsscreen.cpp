#include "settingsscreen.h"

#include "irmeterlogging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>

namespace {

// Keys that may hold "@ByteArray(...)": the window geometry, as
// QWidget::saveGeometry() gives it and the framework writes it.
const char *const ByteArrayKeys[] = {"geometry"};

// Refusals logged one by one; a file full of them gets one line for the rest.
constexpr int MaxRefusalsLogged = 10;

// Escapes that stand for one character: backslash + first gives second.
const char SimpleEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                 {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                 {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};

bool isByteArrayKey(const QString &key)
{
    for (const char *name : ByteArrayKeys) {
        if (key == QLatin1String(name))
            return true;
    }
    return false;
}

bool isLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsLineRun(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// Value of `c` as a digit of `base` (8 or 16), -1 when it is none.
int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// One logical line: where it starts, how long it is and where its first
// '=' outside quotes stands (-1 when none).
struct Line
{
    int start = 0;
    int length = 0;
    int equals = -1;
};

// Finds the logical line that begins at or after `pos` and moves `pos`
// past it. Blank lines and comment lines (';' first) are skipped; a line
// break inside quotes or after a backslash continues the line; a ';'
// outside quotes ends it. False at the end of the data.
bool nextLine(const QByteArray &data, int &pos, Line &line)
{
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = pos;
    while (line.start < size && isLineBlank(data.at(line.start)))
        ++line.start;

    int i = line.start;
    while (i < size) {
        while (i < size && !endsLineRun(data.at(i)))
            ++i;
        if (i == size)
            break;
        const char c = data.at(i++);
        if (c == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == line.start + 1) {
                ++line.start; // the break that ends a comment line
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (i == line.start + 1) { // ';' first: a comment line
            while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                ++i;
            line.start = i;
        } else if (!inQuotes) { // ';' later: the rest is a comment
            --i;
            break;
        }
    }
    pos = i;
    line.length = i - line.start;
    return line.length > 0;
}

// A key or section name: '\' stands for '/', "%XX" and "%UXXXX" for the
// character of that hexadecimal code; anything else is a Latin-1 character.
QString unescapeKey(const QByteArray &data, int from, int to)
{
    QString key;
    int i = from;
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < to) {
            const bool wide = data.at(i + 1) == 'U';
            const int first = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            int code = 0;
            bool ok = first + digits <= to;
            for (int d = 0; ok && d < digits; ++d) {
                const int value = digitValue(data.at(first + d), 16);
                ok = value >= 0;
                code = code * 16 + value;
            }
            if (ok) {
                key += QChar(ushort(code));
                i = first + digits;
                continue;
            }
        }
        key += QLatin1Char(c);
        ++i;
    }
    return key;
}

// A key as it goes into a log line: control characters shown as '?' and
// long keys (from a binary file) cut short.
QString printableKey(const QString &key)
{
    QString shown = key.left(64);
    for (QChar &c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return key.size() > shown.size() ? shown + QLatin1String("...") : shown;
}

void chopBlanks(QString &s, int keep)
{
    int n = s.size();
    while (n > keep && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QLatin1Char('\t')))
        --n;
    s.truncate(n);
}

struct Value
{
    QString text;
    bool isList = false;
};

// Decodes the value between `from` and `to`: blanks around it dropped
// unless quoted, backslash escapes (simple, \x hexadecimal, octal, line
// continuation) applied, and a ',' outside quotes making it a list. Only
// whether it is a list matters here, so the items are not kept.
Value unescapeValue(const QByteArray &data, int from, int to, bool utf8)
{
    Value v;
    QString &s = v.text;
    bool inQuotes = false;
    bool quoted = false; // the current item had quotes: its blanks stay
    int keep = 0;        // blanks before this index were escaped or quoted
    int i = from;
    auto skipBlanks = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
        keep = s.size();
    };

    skipBlanks();
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            if (++i >= to)
                return v;
            const char e = data.at(i++);
            bool simple = false;
            for (const auto &escape : SimpleEscapes) {
                if (e == escape[0]) {
                    s += QLatin1Char(escape[1]);
                    simple = true;
                    break;
                }
            }
            if (!simple && (e == 'x' || (e >= '0' && e <= '7'))) {
                const int base = e == 'x' ? 16 : 8;
                if (e == 'x' && i >= to)
                    return v;
                if (e == 'x' && digitValue(data.at(i), 16) < 0) {
                    keep = s.size(); // "\x" without digits stands for nothing
                    continue;
                }
                uint code = e == 'x' ? 0 : uint(e - '0');
                int digit;
                while (i < to && (digit = digitValue(data.at(i), base)) >= 0) {
                    code = code * uint(base) + uint(digit);
                    ++i;
                }
                s += QChar(ushort(code & 0xFFFF));
                if (i >= to)
                    return v;
            } else if (!simple && (e == '\n' || e == '\r')) {
                if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != e)
                    ++i;
            }
            keep = s.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
            continue;
        }
        if (c == ',' && !inQuotes) {
            v.isList = true;
            s.clear();
            quoted = false;
            ++i;
            skipBlanks();
            continue;
        }
        int j = i + 1;
        while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
            ++j;
        s += utf8 ? QString::fromUtf8(data.constData() + i, j - i)
                  : QString::fromLatin1(data.constData() + i, j - i);
        i = j;
    }
    if (!quoted)
        chopBlanks(s, keep);
    return v;
}

} // namespace

SettingsScreen::Result SettingsScreen::readFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    QFile file(fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(irmSettings).noquote()
            << QStringLiteral("readSettings: cannot read %1; using the defaults").arg(fileName);
        return {};
    }
    // The size is checked before reading, and the read itself is bounded,
    // in case the file grows or is not a plain file.
    QByteArray data;
    if (file.size() <= MaxFileSize)
        data = file.read(MaxFileSize + 1);
    if (file.size() > MaxFileSize || data.size() > MaxFileSize) {
        qCWarning(irmSettings).noquote()
            << QStringLiteral("readSettings: %1 holds %2 bytes, more than the %3 "
                              "a settings file may hold; using the defaults")
                   .arg(fileName, QString::number(qMax(file.size(), qint64(data.size()))),
                        QString::number(MaxFileSize));
        return {};
    }
    return screen(data, fileName);
}

SettingsScreen::Result SettingsScreen::screen(const QByteArray &data, const QString &source)
{
    Result result;
    int pos = 0;
    bool utf8 = false;
    if (data.startsWith("\xef\xbb\xbf")) {
        utf8 = true;
        pos = 3;
    }
    bool inGeneral = true; // keys before any section header are general ones
    int strayLines = 0;
    int refusals = 0;
    QSet<QString> refusedKeys; // keys whose last value was refused
    QStringList refusedOrder;  // every refusal, in file order

    Line line;
    while (nextLine(data, pos, line)) {
        if (data.at(line.start) == '[') {
            // Looked for within the line only: a file of unclosed headers
            // must not cost a search to its end per line.
            const char *head = data.constData() + line.start;
            const auto *close =
                static_cast<const char *>(std::memchr(head, ']', size_t(line.length)));
            const int end = close ? line.start + int(close - head) : line.start + line.length;
            if (!close)
                ++strayLines;
            const QByteArray name = data.mid(line.start + 1, end - line.start - 1).trimmed();
            inGeneral = qstricmp(name.constData(), "general") == 0;
            continue;
        }
        if (line.equals == -1) {
            ++strayLines;
            continue;
        }
        if (!inGeneral)
            continue;

        int keyEnd = line.equals;
        while (keyEnd > line.start && (data.at(keyEnd - 1) == ' ' || data.at(keyEnd - 1) == '\t'))
            --keyEnd;
        const QString key = unescapeKey(data, line.start, keyEnd);
        const Value value = unescapeValue(data, line.equals + 1, line.start + line.length, utf8);

        // A later line of the same key replaces an earlier one.
        result.text.remove(key);
        result.bytes.remove(key);
        refusedKeys.remove(key);

        const QString &s = value.text;
        const char *why = nullptr;
        if (value.isList) {
            why = "a list of values";
        } else if (s.startsWith(QLatin1String("@@"))) {
            result.text.insert(key, s.mid(1));
        } else if (s.startsWith(QLatin1Char('@'))) {
            if (isByteArrayKey(key) && s.startsWith(QLatin1String("@ByteArray(")) &&
                s.endsWith(QLatin1Char(')')))
                result.bytes.insert(key, s.mid(11, s.size() - 12).toLatin1());
            else
                why = "a serialized value";
        } else {
            result.text.insert(key, s);
        }
        if (why) {
            refusedKeys.insert(key);
            refusedOrder.append(key);
            if (++refusals > MaxRefusalsLogged)
                continue;
            qCWarning(irmSettings).noquote()
                << QStringLiteral("readSettings: refused the value of \"%1\" in %2 (%3); "
                                  "using the default")
                       .arg(printableKey(key), source, QLatin1String(why));
        }
    }
    for (const QString &key : qAsConst(refusedOrder)) {
        if (refusedKeys.remove(key))
            result.refused.append(key);
    }
    if (refusals > MaxRefusalsLogged) {
        qCWarning(irmSettings).noquote()
            << QStringLiteral("readSettings: %1 more values of %2 refused")
                   .arg(QString::number(refusals - MaxRefusalsLogged), source);
    }
    if (strayLines > 0) {
        qCWarning(irmSettings).noquote()
            << QStringLiteral("readSettings: %1 lines of %2 are neither a "
                              "section nor a setting; ignored")
                   .arg(QString::number(strayLines), source);
    }
    return result;
}
