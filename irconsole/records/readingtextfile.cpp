/*
 * Moves the reading table to and from tab-separated text. When loading, LineSplitter cuts the
 * bytes into lines, carrying partial lines and a CR LF split across pieces from one piece to the
 * next. LineParser turns each line into a ReadingRecord and stops at the first line that does not
 * fit. appendParsed then gives the collected records to the table in one block, along with the
 * failure if there is one. read() makes two passes over the file in pieces, appendFromBytes does
 * the same work on bytes already in memory, and writing builds the whole text before it picks an
 * encoding.
 */
#include "readingtextfile.h"

#include "ansitext.h"
#include "atomicfile.h"
#include "readingtable.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTextCodec>
#include <QTime>

#include <cstring>
#include <limits>

namespace {

const char kNull[] = "NULL";
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
// One mebibyte: the size of each read in both passes of read().
constexpr qint64 kChunkBytes = 1024 * 1024;
// Distinct field texts shared between records: units, functions and
// remarks repeat on nearly every line.
constexpr int kSharedTexts = 4096;

// Also turns a field that is empty after trimming into the NULL marker, so every field of a
// written line has some text; for example "\t5 V " becomes "5 V".
QString fieldForFile(const QString &text)
{
    QString t = text;
    // A TAB, CR or LF inside a field would split the line when read back.
    for (QChar &c : t) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    t = t.trimmed();
    return t.isEmpty() ? QString::fromLatin1(kNull) : t;
}

// Times as other programs write them: the table's own format first, then the
// usual long and short forms, with and without seconds, milliseconds or an
// AM/PM marker.
QTime parseTime(const QString &text, const QString &ownFormat)
{
    static const char *const formats[] = {"H:mm:ss",    "HH:mm:ss",   "H:mm:ss.zzz", "H:mm:ss AP",
                                          "h:mm:ss AP", "h:mm:ss ap", "H:mm",        "h:mm AP",
                                          "H:mm:sszzz", "H.mm.ss"};
    // The table's own format is tried before the fixed list, so a time that several formats accept
    // is read the table's way.
    QTime t = QTime::fromString(text, ownFormat);
    if (t.isValid())
        return t;
    for (const char *f : formats) {
        t = QTime::fromString(text, QString::fromLatin1(f));
        if (t.isValid())
            return t;
    }
    // Invalid when no format matches; the caller then reports the line.
    return QTime();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "H:mm:ss" or "HH:mm:ss", the form nearly every file carries, read without
// the general time parser.
bool quickTime(const char *p, int n, QTime *time)
{
    // Only seven or eight characters qualify; either way the colons sit six and three characters
    // from the end.
    if (n != 7 && n != 8)
        return false;
    const int h0 = n - 8; // -1 for a one-digit hour
    for (int i = 0; i < n; ++i) {
        const bool colon = (i == n - 6 || i == n - 3);
        if (colon ? p[i] != ':' : !isDigit(p[i]))
            return false;
    }
    // Example: "9:05:30" (n = 7) gives h = 9, m = 5, s = 30, while "09:05:30" (n = 8) takes a tens
    // digit from p[0].
    const int h = (h0 < 0 ? 0 : (p[0] - '0') * 10) + (p[n - 7] - '0');
    const int m = (p[n - 5] - '0') * 10 + (p[n - 4] - '0');
    const int s = (p[n - 2] - '0') * 10 + (p[n - 1] - '0');
    *time = QTime(h, m, s);
    // Out-of-range parts such as 25:00:00 make the QTime invalid, so the caller falls back to
    // parseTime instead of taking it.
    return time->isValid();
}

// Decimal digits with an optional sign, within the range of int.
bool parseInt(const char *p, int n, int *value)
{
    bool negative = false;
    if (n > 0 && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p, --n;
    }
    // At most ten digits after the sign, which covers any int and cannot overflow the 64-bit sum;
    // a lone "+" or "-" leaves n == 0 and fails.
    if (n == 0 || n > 10)
        return false;
    qint64 v = 0;
    for (int i = 0; i < n; ++i) {
        if (!isDigit(p[i]))
            return false;
        v = v * 10 + (p[i] - '0');
    }
    if (negative)
        v = -v;
    // Example: "2147483648" passes the digit loop but is above int's maximum and is rejected,
    // while "-2147483648" is accepted.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *value = int(v);
    return true;
}

// Strips blanks and tabs at both ends by moving the pointer and shrinking the length; the bytes
// themselves are untouched.
void trim(const char *&p, int &n)
{
    while (n > 0 && (*p == ' ' || *p == '\t'))
        ++p, --n;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t'))
        --n;
}

enum class Encoding { Gbk, Utf8 };

// Turns lines into records, stopping at the first line that does not fit.
class LineParser
{
public:
    // m_room is how many records the table can still take, fixed when the parser is made, so this
    // load cannot push the table past MaxRecords.
    LineParser(const ReadingTable &table, Encoding encoding)
        : m_timeFormat(table.timeFormat()), m_room(ReadingTable::MaxRecords - table.size()),
          m_encoding(encoding)
    {}

    QVector<ReadingRecord> records;
    ReadingLoad failure; // status Failed once a line did not fit

    bool failed() const { return failure.status == ReadingLoad::Status::Failed; }

    // One line without its end; returns false on a line that does not fit.
    bool line(const char *p, int n)
    {
        // Counted before the blank-line check, so line numbers in failures match the file, blank
        // lines included.
        ++m_lineNo;
        if (n == 0)
            return true; // a blank line holds no record
        const char *parts[ReadingTable::FieldCount + 1];
        int sizes[ReadingTable::FieldCount + 1];
        int count = 0;
        const char *start = p;
        const char *const end = p + n;
        for (;;) {
            const char *tab = static_cast<const char *>(std::memchr(start, '\t', end - start));
            const char *stop = tab ? tab : end;
            // A seventh field: the remaining tabs are counted to report the total. Example: with
            // eight fields, one tab is left after start, so more = 2 and the message says 8.
            if (count == ReadingTable::FieldCount) {
                int more = 1;
                for (const char *c = start; c < end; ++c)
                    more += (*c == '\t');
                return fail(QStringLiteral("the line has %1 fields, the table has %2")
                                .arg(ReadingTable::FieldCount + more)
                                .arg(ReadingTable::FieldCount));
            }
            parts[count] = start;
            sizes[count] = int(stop - start);
            ++count;
            if (!tab)
                break;
            start = tab + 1;
        }
        if (m_lineNo == 1 && isTitles(parts, sizes, count))
            return true;
        // Checked after the titles test, so the titles line takes no room; records.size() counts
        // only this load's records.
        if (records.size() >= m_room) {
            return fail(QStringLiteral("the file is too large for the reading table, which "
                                       "holds at most %1 records")
                            .arg(ReadingTable::MaxRecords));
        }

        ReadingRecord r;
        // Only the fields present on the line are set; a line with just No and Time leaves the
        // four text fields empty.
        for (int f = 0; f < count; ++f) {
            const char *q = parts[f];
            int m = sizes[f];
            switch (f) {
            case ReadingTable::FieldNo: {
                trim(q, m);
                // An empty number is what the writer puts out as "NULL".
                if (m == 0 || (m == 4 && std::memcmp(q, kNull, 4) == 0))
                    break;
                if (!parseInt(q, m, &r.no))
                    return fail(
                        QStringLiteral("\"%1\" is not a number").arg(decode(parts[f], sizes[f])));
                r.hasNo = true;
                break;
            }
            case ReadingTable::FieldTime: {
                trim(q, m);
                if (m == 0 || (m == 4 && std::memcmp(q, kNull, 4) == 0))
                    break;
                // The fast path takes the common forms; anything else is decoded and tried against
                // the table's format and the fixed list.
                if (!quickTime(q, m, &r.time))
                    r.time = parseTime(decode(q, m), m_timeFormat);
                if (!r.time.isValid())
                    return fail(QStringLiteral("\"%1\" is not a time of day")
                                    .arg(decode(parts[f], sizes[f])));
                break;
            }
            // Text fields keep their bytes as they stand in the file, surrounding blanks included;
            // they are not trimmed.
            case ReadingTable::FieldValue:
                r.value = shared(q, m);
                break;
            case ReadingTable::FieldUnit:
                r.unit = shared(q, m);
                break;
            case ReadingTable::FieldVRange:
                r.vRange = shared(q, m);
                break;
            case ReadingTable::FieldIRange:
                r.iRange = shared(q, m);
                break;
            }
        }
        records.append(r);
        return true;
    }

    qint64 lineNo() const { return m_lineNo; }

    // Stores the failure with the current line number and returns false, so callers can return its
    // result directly.
    bool fail(const QString &cause)
    {
        failure = ReadingLoad::failed(cause, m_lineNo);
        return false;
    }

private:
    // Each present field must match its title or its stored name, ignoring case and surrounding
    // blanks; a short line is checked only on the fields it has.
    static bool isTitles(const char *const *parts, const int *sizes, int count)
    {
        for (int f = 0; f < count; ++f) {
            const char *q = parts[f];
            int m = sizes[f];
            trim(q, m);
            const QByteArray part = QByteArray::fromRawData(q, m);
            if (part.compare(ReadingTable::fieldTitle(f).toLatin1(), Qt::CaseInsensitive) != 0 &&
                part.compare(ReadingTable::fieldName(f).toLatin1(), Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    }

    QString decode(const char *p, int n) const
    {
        // Pure ASCII decodes the same in both encodings, so it takes the Latin-1 path.
        bool ascii = true;
        for (int i = 0; i < n && ascii; ++i)
            ascii = static_cast<unsigned char>(p[i]) < 0x80;
        if (ascii)
            return QString::fromLatin1(p, n);
        if (m_encoding == Encoding::Utf8)
            return QString::fromUtf8(p, n);
        return AnsiText::fromGbk(p, n);
    }

    QString shared(const char *p, int n)
    {
        // An empty field gives a null QString without touching the cache.
        if (n == 0)
            return QString();
        // The lookup wraps the bytes without copying them; only a new entry copies them into its
        // key.
        const auto it = m_shared.constFind(QByteArray::fromRawData(p, n));
        if (it != m_shared.constEnd())
            return it.value();
        const QString text = decode(p, n);
        // Once 4096 distinct texts are cached, new ones are decoded every time and not stored,
        // which bounds the cache's memory.
        if (m_shared.size() < kSharedTexts)
            m_shared.insert(QByteArray(p, n), text);
        return text;
    }

    QString m_timeFormat;
    int m_room;
    Encoding m_encoding;
    qint64 m_lineNo = 0;
    QHash<QByteArray, QString> m_shared; // file bytes -> text
};

// Cuts bytes handed over piece by piece into lines ending with CR LF, LF or
// CR alone, and hands each line to the parser.
class LineSplitter
{
public:
    explicit LineSplitter(LineParser &parser) : m_parser(parser) {}

    bool feed(const char *p, qint64 n)
    {
        qint64 i = 0;
        if (m_afterCr && n > 0 && p[0] == '\n')
            i = 1; // the LF of a CR LF cut between two pieces
        m_afterCr = false;
        qint64 start = i;
        for (; i < n; ++i) {
            const char c = p[i];
            if (c != '\r' && c != '\n')
                continue;
            if (!takeLine(p + start, i - start))
                return false;
            // A CR followed by LF in the same piece ends one line; a CR as the piece's last byte
            // leaves the question to the next piece through m_afterCr.
            if (c == '\r') {
                if (i + 1 < n) {
                    if (p[i + 1] == '\n')
                        ++i;
                } else {
                    m_afterCr = true;
                }
            }
            start = i + 1;
        }
        // Bytes after the last line end wait in m_tail; the limit is checked before the tail
        // grows, so an endless line cannot grow it past MaxLineBytes.
        if (start < n) {
            if (m_tail.size() + (n - start) > ReadingTextFile::MaxLineBytes)
                return tooLong();
            m_tail.append(p + start, int(n - start));
        }
        return true;
    }

    // Hands over a last line that has no line end. It must run after the last feed, or that line
    // is lost.
    bool finish()
    {
        if (m_tail.isEmpty())
            return true;
        const QByteArray last = m_tail;
        m_tail.clear();
        return m_parser.line(last.constData(), last.size());
    }

private:
    bool takeLine(const char *p, qint64 n)
    {
        // With nothing pending, the line is parsed straight from the piece, without a copy.
        if (m_tail.isEmpty()) {
            if (n > ReadingTextFile::MaxLineBytes)
                return tooLong();
            return m_parser.line(p, int(n));
        }
        if (m_tail.size() + n > ReadingTextFile::MaxLineBytes)
            return tooLong();
        m_tail.append(p, int(n));
        const QByteArray line = m_tail;
        m_tail.clear();
        return m_parser.line(line.constData(), line.size());
    }

    bool tooLong()
    {
        m_parser.line(nullptr, 0); // counts the line
        return m_parser.fail(
            QStringLiteral("the line is longer than %1 bytes").arg(ReadingTextFile::MaxLineBytes));
    }

    LineParser &m_parser;
    QByteArray m_tail;
    bool m_afterCr = false;
};

// Where the text starts and how it is spelled: a byte-order mark wins.
enum class Bom { None, Utf8, Utf16Le, Utf16Be };

Bom bomOf(const QByteArray &head)
{
    if (head.startsWith(kUtf8Bom))
        return Bom::Utf8;
    if (head.startsWith("\xFF\xFE"))
        return Bom::Utf16Le;
    if (head.startsWith("\xFE\xFF"))
        return Bom::Utf16Be;
    return Bom::None;
}

Encoding encodingOf(const AnsiText::Utf8Checker &check)
{
    // Pure ASCII has no multi-byte sequence and so counts as GBK; decode() reads ASCII by the
    // Latin-1 path, so the choice changes nothing for such files.
    return check.valid() && check.sawMultiByte() ? Encoding::Utf8 : Encoding::Gbk;
}

// UTF-16 text as UTF-8 bytes, which the line reader takes.
QByteArray utf16ToUtf8(const QByteArray &bytes, Bom bom)
{
    // Skips the two mark bytes and converts the whole buffer in memory.
    QTextCodec *codec = QTextCodec::codecForName(bom == Bom::Utf16Le ? "UTF-16LE" : "UTF-16BE");
    return codec->toUnicode(bytes.constData() + 2, bytes.size() - 2).toUtf8();
}

ReadingLoad appendParsed(ReadingTable &table, LineParser &parser)
{
    // A failed parse still appends the records before the failing line; rows reports how many were
    // appended in either case.
    ReadingLoad result = parser.failed() ? parser.failure : ReadingLoad();
    result.rows = parser.records.size();
    table.appendBlock(std::move(parser.records));
    return result;
}

ReadingLoad parseBuffer(ReadingTable &table, const char *data, qint64 size, Encoding encoding,
                        qint64 piece)
{
    LineParser parser(table, encoding);
    LineSplitter splitter(parser);
    // No piece size means a single feed of the whole buffer; qMax keeps the step positive for an
    // empty buffer.
    if (piece <= 0)
        piece = qMax<qint64>(size, 1);
    bool ok = true;
    for (qint64 at = 0; ok && at < size; at += piece)
        ok = splitter.feed(data + at, qMin(piece, size - at));
    // finish() runs only when every feed succeeded, so no leftover tail is parsed after a failure.
    if (ok)
        splitter.finish();
    return appendParsed(table, parser);
}

// Closes the progress display on every way out of a load.
struct ProgressGuard
{
    // Refers to the caller's callback, which must outlive the guard; in read() it is the
    // function's parameter.
    const ReadingLoadProgress &progress;
    qint64 total;
    ~ProgressGuard()
    {
        // Reports done equal to total, so a display sees the load as complete after a failure or
        // cancel as well.
        if (progress)
            progress(total, total);
    }
    // True when there is no callback; a false answer from the callback asks the load to stop.
    bool report(qint64 done) const { return !progress || progress(done, total); }
};

ReadingLoad cancelled()
{
    ReadingLoad r;
    r.status = ReadingLoad::Status::Cancelled;
    return r;
}

} // namespace

QByteArray ReadingTextFile::toBytes(const ReadingTable &table)
{
    QStringList titles;
    for (int f = 0; f < ReadingTable::FieldCount; ++f)
        titles << ReadingTable::fieldTitle(f);
    QString text = titles.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    for (int row = 0; row < table.size(); ++row) {
        const ReadingRecord &r = table.record(row);
        QStringList parts;
        // No is written from the record itself rather than through displayText; a missing number
        // becomes NULL.
        parts << (r.hasNo ? QString::number(r.no) : QString::fromLatin1(kNull));
        for (int f = ReadingTable::FieldTime; f < ReadingTable::FieldCount; ++f)
            parts << fieldForFile(table.displayText(row, f));
        text += parts.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    }
    // GBK unless it would lose characters, or its bytes would pass for
    // UTF-8 when read back (and so read as other characters).
    if (AnsiText::gbkCanEncode(text)) {
        const QByteArray gbk = AnsiText::toGbkBytes(text);
        AnsiText::Utf8Checker check;
        check.feed(gbk.constData(), gbk.size());
        if (encodingOf(check) == Encoding::Gbk)
            return gbk;
    }
    // The mark makes the reader take UTF-8 without checking the bytes.
    return kUtf8Bom + text.toUtf8();
}

bool ReadingTextFile::write(const ReadingTable &table, const QString &path, QString *error)
{
    return AtomicFile::write(path, toBytes(table), error);
}

ReadingLoad ReadingTextFile::appendFromBytes(ReadingTable &table, const QByteArray &bytes,
                                             int pieceBytes)
{
    const Bom bom = bomOf(bytes);
    if (bom == Bom::Utf16Le || bom == Bom::Utf16Be) {
        const QByteArray utf8 = utf16ToUtf8(bytes, bom);
        return parseBuffer(table, utf8.constData(), utf8.size(), Encoding::Utf8, pieceBytes);
    }
    if (bom == Bom::Utf8)
        return parseBuffer(table, bytes.constData() + 3, bytes.size() - 3, Encoding::Utf8,
                           pieceBytes);
    // Without a mark, the whole buffer is checked first, because the encoding must be known before
    // the first line is decoded.
    AnsiText::Utf8Checker check;
    check.feed(bytes.constData(), bytes.size());
    return parseBuffer(table, bytes.constData(), bytes.size(), encodingOf(check), pieceBytes);
}

ReadingLoad ReadingTextFile::read(ReadingTable &table, const QString &path,
                                  const ReadingLoadProgress &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadingLoad::failed(file.errorString());
    const qint64 size = file.size();
    if (size > ReadingTable::MaxFileBytes)
        return ReadingLoad::tooLarge(size, ReadingTable::MaxFileBytes);

    // peek leaves the mark in the file, so the second pass seeks past it below.
    const Bom bom = bomOf(file.peek(3));
    if (bom == Bom::Utf16Le || bom == Bom::Utf16Be) {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return ReadingLoad::failed(file.errorString());
        // A UTF-16 file is loaded whole in memory. The guard is not made yet, so this path makes
        // no progress calls.
        return appendFromBytes(table, bytes);
    }

    // Two passes over the file in pieces, so that memory holds records
    // rather than the file: the first checks the encoding and counts the
    // lines, the second reads the records.
    ProgressGuard guard{progress, 2 * size};
    QByteArray chunk;
    chunk.resize(int(kChunkBytes));
    AnsiText::Utf8Checker check;
    qint64 lines = 0, done = 0;
    // Starts as LF, so an LF at the very start of the file, an empty first line, is not counted.
    char last = '\n';
    for (;;) {
        const qint64 got = file.read(chunk.data(), kChunkBytes);
        if (got < 0)
            return ReadingLoad::failed(file.errorString());
        if (got == 0)
            break;
        if (done + got > ReadingTable::MaxFileBytes) // a device that reports no size
            return ReadingLoad::tooLarge(done + got, ReadingTable::MaxFileBytes);
        check.feed(chunk.constData(), got);
        // Line feeds that end a line with text: the records of the file, or
        // more when blank lines end in CR LF. Lines ended by CR alone are
        // counted when read.
        const char *const begin = chunk.constData();
        const char *const end = begin + got;
        for (const char *p = begin;
             (p = static_cast<const char *>(std::memchr(p, '\n', end - p))) != nullptr; ++p) {
            // An LF counts unless the byte before it, possibly the last byte of the previous
            // chunk, is also an LF. Example: "a\r\n\r\nb" counts both LFs, since each follows a
            // CR, and then the unended "b": three lines.
            lines += ((p == begin ? last : p[-1]) != '\n');
        }
        last = end[-1];
        done += got;
        if (!guard.report(done))
            return cancelled();
    }
    if (last != '\n')
        ++lines; // the last line has no line end
    // One line more than the room: the titles line.
    if (lines > qint64(ReadingTable::MaxRecords - table.size()) + 1) {
        // Failing here leaves the table untouched, before the second pass parses anything.
        return ReadingLoad::failed(QStringLiteral("the file is too large for the reading "
                                                  "table, which holds at most %1 records")
                                       .arg(ReadingTable::MaxRecords));
    }

    // A mark means UTF-8; otherwise the first pass's check over the whole file decides.
    const Encoding encoding = bom == Bom::Utf8 ? Encoding::Utf8 : encodingOf(check);
    // Rewinds for the second pass; with a mark, to just past its three bytes.
    if (!file.seek(bom == Bom::Utf8 ? 3 : 0))
        return ReadingLoad::failed(file.errorString());
    LineParser parser(table, encoding);
    // The line count is an upper estimate of the records, so the vector is rarely grown while
    // parsing.
    parser.records.reserve(int(qMin<qint64>(lines, ReadingTable::MaxRecords)));
    LineSplitter splitter(parser);
    for (;;) {
        const qint64 got = file.read(chunk.data(), kChunkBytes);
        if (got < 0) {
            // A read error keeps the records parsed so far; appendParsed below appends them along
            // with the failure.
            parser.failure = ReadingLoad::failed(file.errorString(), parser.lineNo());
            break;
        }
        if (got == 0) {
            splitter.finish();
            break;
        }
        // A line that does not fit stops the reading; parser.failure already holds the cause.
        if (!splitter.feed(chunk.constData(), got))
            break;
        done += got;
        // A cancel returns before appendParsed, so the table keeps only what it had.
        if (!guard.report(done))
            return cancelled();
    }
    return appendParsed(table, parser);
}
