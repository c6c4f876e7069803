/*
 * Saves the reading table as an XML data packet and loads one back in place of the table's
 * records. Writing lists the six fields under METADATA/FIELDS, then one ROW per record whose
 * attributes carry its non-empty fields, all on one line and turned into ASCII with numeric
 * character references. Reading first checks every element's attribute count with a light scan,
 * then streams the document in pieces through QXmlStreamReader. DATAPACKET must come first, the
 * FIELD list decides which attributes a ROW may carry, and row states drop or modify rows. read()
 * gathers the bytes, parses them and replaces the table only when the parse succeeds.
 */
#include "readingxmlpacket.h"

#include "ansitext.h"
#include "atomicfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstring>

namespace {

enum class FieldKind { Integer, Time, String };

struct FieldDef
{
    const char *name;
    FieldKind kind;
};

// Indexed by ReadingTable::Field, so the order must match that enum; toBytes relies on entries 2
// to 5 being the four text fields in record order.
const FieldDef kFields[ReadingTable::FieldCount] = {
    {"No", FieldKind::Integer},  {"Time", FieldKind::Time},      {"Value", FieldKind::String},
    {"Unit", FieldKind::String}, {"V_Range", FieldKind::String}, {"I_Range", FieldKind::String}};

// Row states of the packet's change log: a deleted row is left out, a
// modified row carries new values for the row before it.
constexpr int kRowDeleted = 2;
constexpr int kRowModified = 8;

// Leaves nothing written when the caller passed no string.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool isIntegerType(const QString &t)
{
    static const QStringList types = {
        QStringLiteral("i1"),  QStringLiteral("i2"),  QStringLiteral("i4"),  QStringLiteral("i8"),
        QStringLiteral("ui1"), QStringLiteral("ui2"), QStringLiteral("ui4"), QStringLiteral("ui8")};
    return types.contains(t);
}

// The type is compared in lower case, so "I4" or "String" fit too; a time field also takes
// datetime values, whose time part timeFromText reads.
bool typeFits(FieldKind kind, const QString &type)
{
    const QString t = type.toLower();
    switch (kind) {
    case FieldKind::Integer:
        return isIntegerType(t);
    case FieldKind::Time:
        return t == QLatin1String("time") || t == QLatin1String("datetime");
    case FieldKind::String:
        return t == QLatin1String("string") || t == QLatin1String("string.uni");
    }
    return false;
}

// The codec an XML declaration names, if any and if known.
QTextCodec *declaredCodec(const QByteArray &bytes)
{
    // Only a declaration at the very first byte counts; a leading mark or blank means no declared
    // codec.
    if (!bytes.startsWith("<?xml"))
        return nullptr;
    const int end = bytes.indexOf("?>");
    if (end < 0)
        return nullptr;
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Only the declaration up to its "?>" is searched; an unknown name gives no codec, and the
    // document then falls back to GBK.
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? QTextCodec::codecForName(m.captured(1).toLatin1()) : nullptr;
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Decodes the document: a byte-order mark wins, then an encoding named in
// the declaration; anything else is GBK, which is how this program wrote
// its packets before it wrote them as ASCII.
QString decodeDocument(const QByteArray &bytes)
{
    // A mark is dropped before decoding, so the text starts at the declaration or the root.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QTextCodec *codec =
            QTextCodec::codecForName(bytes.startsWith("\xFF\xFE") ? "UTF-16LE" : "UTF-16BE");
        return codec->toUnicode(bytes.constData() + 2, bytes.size() - 2);
    }
    // The declared codec decodes the whole document, declaration included.
    if (QTextCodec *codec = declaredCodec(bytes))
        return codec->toUnicode(bytes);
    return AnsiText::fromGbkBytes(bytes);
}

// Characters XML 1.0 does not allow at all, not even as references.
bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// A field text as it can stand in the packet: characters XML cannot carry
// become blanks.
QString xmlSafe(const QString &text)
{
    QString out;
    // A first pass looks for anything to replace, so most texts are returned as given without
    // building a new string.
    const QVector<uint> codes = text.toUcs4();
    bool changed = false;
    for (uint c : codes) {
        if (!allowedInXml(c) || (c >= 0xD800 && c <= 0xDFFF)) {
            changed = true;
            break;
        }
    }
    if (!changed)
        return text;
    for (uint c : codes) {
        // Example: a form feed in a unit becomes a blank, while tabs and line ends stay.
        if (!allowedInXml(c))
            c = ' ';
        out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

// The document as ASCII bytes: every character above 127 becomes a numeric
// character reference. Only attribute values hold such characters.
QByteArray toAsciiWithReferences(const QString &text)
{
    QByteArray out;
    // Room for the text plus an eighth, since most characters copy as a single byte.
    out.reserve(text.size() + text.size() / 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        uint code = c.unicode();
        // A surrogate pair is joined into its code point, so it is written as one reference.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        }
        // Example: a degree sign, U+00B0, is written as "&#176;".
        out.append("&#").append(QByteArray::number(code)).append(';');
    }
    return out;
}

// Characters handed to the XML reader at a time.
constexpr qint64 kPieceChars = 1024 * 1024;

// Most attributes an element other than a row may carry; the field
// descriptions and parameters of a packet need a handful.
constexpr int kMaxOtherAttributes = 32;

// Looks over the document before the XML parser does, whose cost grows with
// the square of the attributes of one element: a row may carry one
// attribute per listed field and its row state, any other element a few.
// Comments, processing instructions, CDATA and declarations are stepped
// over; quoted values may hold '<', '>' and '='.
inline ushort code(QChar c)
{
    return c.unicode();
}
inline ushort code(char c)
{
    // Goes through unsigned char, so bytes of 0x80 and above give codes 128 to 255 rather than
    // negative values.
    return static_cast<unsigned char>(c);
}

// Works on decoded text and on bytes of an ASCII-based encoding alike.
template <typename Ch>
bool attributeCountsFit(const Ch *const begin, const Ch *const end, QString *error)
{
    // FIELD elements seen so far, at most six; this sets how many attributes a later ROW may
    // carry.
    int fields = 0;
    // Matches what at p without reading past end.
    auto startsWith = [end](const Ch *p, const char *what) {
        for (; *what; ++p, ++what) {
            if (p >= end || code(*p) != static_cast<unsigned char>(*what))
                return false;
        }
        return true;
    };
    // Position just after the first occurrence of what at or after p, or end when there is none.
    auto skipPast = [end, &startsWith](const Ch *p, const char *what) {
        const qptrdiff n = qptrdiff(std::strlen(what));
        for (; end - p >= n; ++p) {
            if (startsWith(p, what))
                return p + n;
        }
        return end;
    };
    auto isSpace = [](ushort c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (const Ch *p = begin; p < end; ++p) {
        if (code(*p) != '<')
            continue;
        if (startsWith(p, "<!--")) {
            // Minus one because the loop's ++p then lands just after the terminator; an
            // unterminated comment ends the scan.
            p = skipPast(p + 4, "-->") - 1;
            continue;
        }
        if (startsWith(p, "<![CDATA[")) {
            p = skipPast(p + 9, "]]>") - 1;
            continue;
        }
        if (startsWith(p, "<?")) {
            p = skipPast(p + 2, "?>") - 1;
            continue;
        }
        // End tags and <! declarations are stepped over to their '>' but never limited.
        const bool markup = startsWith(p, "<!") || startsWith(p, "</");
        const Ch *const nameStart = p + 1;
        const Ch *q = nameStart;
        while (q < end && !isSpace(code(*q)) && code(*q) != '>' && code(*q) != '/')
            ++q;
        QString name;
        // Only the first 64 characters of a name are kept, enough to compare with FIELD and ROW
        // and to quote in an error.
        for (const Ch *c = nameStart; c < q && name.size() < 64; ++c)
            name.append(QChar(code(*c)));
        int attributes = 0;
        ushort quote = 0;
        // Each '=' outside quotes counts as one attribute; a quote stays open until the same quote
        // character, so values may hold '>' and '='.
        for (; q < end; ++q) {
            const ushort c = code(*q);
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
            } else if (c == '>') {
                break;
            }
        }
        if (!markup) {
            if (name == QLatin1String("FIELD"))
                fields = qMin(fields + 1, int(ReadingTable::FieldCount));
            const bool row = name == QLatin1String("ROW");
            // Example: after six FIELD elements, a ROW may carry seven attributes, the six fields
            // and RowState, and an eighth fails; before any FIELD, a ROW may carry one.
            const int allowed = row ? fields + 1 : kMaxOtherAttributes;
            if (attributes > allowed) {
                // The line is found by counting newlines before the element, and only when an
                // error is reported.
                const int line =
                    int(std::count_if(begin, p, [](Ch c) { return code(c) == '\n'; })) + 1;
                if (error) {
                    *error = row ? QStringLiteral("Line %1: a row carries %2 values, more than "
                                                  "the %3 fields of the packet")
                                       .arg(line)
                                       .arg(attributes)
                                       .arg(fields)
                                 : QStringLiteral("Line %1: the element <%2> carries %3 "
                                                  "attributes, more than a data packet uses")
                                       .arg(line)
                                       .arg(name)
                                       .arg(attributes);
                }
                return false;
            }
        }
        // Continues after the '>'; an unclosed tag leaves p at the last character, which ends the
        // loop.
        p = q < end ? q : end - 1;
    }
    return true;
}

bool applyAttribute(ReadingRecord &r, int field, const QString &value, QString *error, int rowNo)
{
    switch (field) {
    case ReadingTable::FieldNo: {
        bool ok = false;
        // Blanks around the number are allowed; any other text, or a value out of int range, is an
        // error.
        const int n = value.trimmed().toInt(&ok);
        if (!ok) {
            setError(error,
                     QStringLiteral("row %1: No \"%2\" is not a number").arg(rowNo).arg(value));
            return false;
        }
        r.no = n;
        r.hasNo = true;
        return true;
    }
    case ReadingTable::FieldTime: {
        const QTime t = ReadingXmlPacket::timeFromText(value);
        if (!t.isValid()) {
            setError(
                error,
                QStringLiteral("row %1: Time \"%2\" is not a time of day").arg(rowNo).arg(value));
            return false;
        }
        r.time = t;
        return true;
    }
    case ReadingTable::FieldValue:
        r.value = value;
        return true;
    case ReadingTable::FieldUnit:
        r.unit = value;
        return true;
    case ReadingTable::FieldVRange:
        r.vRange = value;
        return true;
    case ReadingTable::FieldIRange:
        r.iRange = value;
        return true;
    }
    return false;
}

} // namespace

QString ReadingXmlPacket::timeToText(const QTime &time)
{
    // Milliseconds follow the seconds with no separator: 9:05:30.250 becomes "09:05:30250".
    return time.toString(QStringLiteral("HH:mm:sszzz"));
}

QTime ReadingXmlPacket::timeFromText(const QString &text)
{
    // hh:mm:ss with an optional three-digit millisecond part, written either
    // straight after the seconds or after a point. A date-time value gives
    // its time part.
    QStringRef t = QStringRef(&text).trimmed();
    // Only what follows the first 'T' is read, so a date-time value gives its time part.
    const int tee = t.indexOf(QLatin1Char('T'));
    if (tee >= 0)
        t = t.mid(tee + 1);
    int at = 0;
    // Reads up to maxDigits digits starting at at; it succeeds when at least minDigits were read.
    auto number = [&t, &at](int minDigits, int maxDigits, int *value) {
        int n = 0, v = 0;
        while (at < t.size() && n < maxDigits && t.at(at) >= QLatin1Char('0') &&
               t.at(at) <= QLatin1Char('9')) {
            v = v * 10 + (t.at(at).unicode() - '0');
            ++at, ++n;
        }
        *value = v;
        return n >= minDigits;
    };
    auto colon = [&t, &at] { return at < t.size() && t.at(at++) == QLatin1Char(':'); };
    int h = 0, m = 0, s = 0, ms = 0;
    // The hour takes one or two digits; minutes and seconds take exactly two each.
    if (!number(1, 2, &h) || !colon() || !number(2, 2, &m) || !colon() || !number(2, 2, &s))
        return QTime();
    // Anything after the seconds must be three millisecond digits, optionally after '.' or ','.
    // "09:05:30250" and "9:05:30.250" both give 250 ms, while "09:05:30Z" is invalid.
    if (at < t.size()) {
        if (t.at(at) == QLatin1Char('.') || t.at(at) == QLatin1Char(','))
            ++at;
        if (!number(3, 3, &ms))
            return QTime();
    }
    if (at != t.size())
        return QTime();
    // QTime rejects out-of-range parts, so 24:00:00 gives an invalid time and the caller reports
    // it.
    return QTime(h, m, s, ms);
}

QByteArray ReadingXmlPacket::toBytes(const ReadingTable &table)
{
    QString text;
    QXmlStreamWriter w(&text);
    // Written to a string, the declaration carries no encoding, as the packet
    // format has it; the ASCII bytes are produced below.
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef &f : kFields) {
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), QString::fromLatin1(f.name));
        switch (f.kind) {
        case FieldKind::Integer:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("i4"));
            break;
        case FieldKind::Time:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("time"));
            break;
        case FieldKind::String:
            w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
            // Text fields also carry their WIDTH, ReadingTable::StringWidth.
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(ReadingTable::StringWidth));
            break;
        }
    }
    w.writeEndElement(); // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const ReadingRecord &r : table.records()) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        // No and Time are left out when missing, so such a record loads back the same; no row
        // carries a RowState.
        if (r.hasNo)
            w.writeAttribute(QStringLiteral("No"), QString::number(r.no));
        if (r.time.isValid())
            w.writeAttribute(QStringLiteral("Time"), timeToText(r.time));
        const QString strings[] = {r.value, r.unit, r.vRange, r.iRange};
        for (int i = 0; i < 4; ++i) {
            // An empty field has no attribute.
            if (!strings[i].isEmpty())
                w.writeAttribute(QString::fromLatin1(kFields[i + 2].name), xmlSafe(strings[i]));
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    // The packet keeps the document on one line, the root two blanks after
    // the declaration.
    const int declEnd = text.indexOf(QLatin1String("?>"));
    if (declEnd >= 0) {
        int rootStart = declEnd + 2;
        while (rootStart < text.size() && text.at(rootStart).isSpace())
            ++rootStart;
        // Whatever blanks the writer put there become exactly two.
        text.replace(declEnd + 2, rootStart - declEnd - 2, QStringLiteral("  "));
    }
    // Trailing line ends are dropped, so the bytes end right after the root's end tag.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return toAsciiWithReferences(text);
}

bool ReadingXmlPacket::write(const ReadingTable &table, const QString &path, QString *error)
{
    return AtomicFile::write(path, toBytes(table), error);
}

bool ReadingXmlPacket::parse(const QByteArray &bytes, QVector<ReadingRecord> *records,
                             QString *error, const ReadingLoadProgress &progress, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    // A packet as this program writes it is plain ASCII and goes to the XML
    // reader as it is; any other is decoded first.
    const bool plain = isAscii(bytes) && !declaredCodec(bytes);
    // Decoded only off the plain path; otherwise text stays empty and the bytes go to the reader.
    const QString text = plain ? QString() : decodeDocument(bytes);
    // The attribute scan covers the whole document before the XML reader sees any of it; a failure
    // here parses nothing.
    if (plain ? !attributeCountsFit(bytes.constData(), bytes.constData() + bytes.size(), error)
              : !attributeCountsFit(text.constData(), text.constData() + text.size(), error))
        return false;
    const qint64 total = plain ? bytes.size() : text.size();
    // The reader gets the document in pieces, so that it never holds a
    // decoded copy of the whole of it.
    QXmlStreamReader xml;
    qint64 fed = 0;
    const auto feed = [&] {
        // Each call hands over at most one piece; fed tracks how much of total has been given.
        qint64 n = qMin(kPieceChars, total - fed);
        if (plain) {
            xml.addData(bytes.mid(int(fed), int(n)));
        } else {
            if (n < total - fed && text.at(int(fed + n - 1)).isHighSurrogate())
                ++n; // keep a surrogate pair together
            xml.addData(text.mid(int(fed), int(n)));
        }
        fed += n;
    };
    feed();

    QVector<ReadingRecord> rows;
    // listed records the FIELD elements accepted so far; lastText holds each column's previous
    // value.
    bool listed[ReadingTable::FieldCount] = {}; // fields of the packet's field list
    QString lastText[ReadingTable::FieldCount];
    bool sawPacket = false, sawFields = false, sawRowData = false;
    int rowNo = 0;

    for (;;) {
        if (xml.atEnd()) {
            // Running out of the data fed so far shows as a premature end; more is fed unless
            // everything was given, and then the loop ends and any error is reported below.
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || fed >= total)
                break;
            feed();
        }
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Only start elements matter; text, end tags and comments are passed over.
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        const QXmlStreamAttributes attrs = xml.attributes();
        // The first element must be the root; after it, elements are matched by name, and names
        // not handled here, such as METADATA and PARAMS, are skipped.
        if (!sawPacket) {
            if (name != QLatin1String("DATAPACKET")) {
                setError(error,
                         QStringLiteral("the file is not a data packet (it starts with <%1>)")
                             .arg(name.toString()));
                return false;
            }
            sawPacket = true;
            continue;
        }
        if (name == QLatin1String("FIELDS")) {
            sawFields = true;
        } else if (name == QLatin1String("FIELD")) {
            const QString attrname = attrs.value(QLatin1String("attrname")).toString();
            const QString type = attrs.value(QLatin1String("fieldtype")).toString();
            int field = -1;
            // attrname is matched case-sensitively against kFields.
            for (int f = 0; f < ReadingTable::FieldCount; ++f) {
                if (attrname == QLatin1String(kFields[f].name))
                    field = f;
            }
            if (field < 0) {
                setError(error, QStringLiteral("the packet has the field \"%1\", which the reading "
                                               "table does not have")
                                    .arg(attrname));
                return false;
            }
            if (listed[field]) {
                setError(error,
                         QStringLiteral("the packet lists the field \"%1\" twice").arg(attrname));
                return false;
            }
            // Example: a No field of type "string" fails, while one of type "ui4" fits.
            if (!typeFits(kFields[field].kind, type)) {
                setError(error,
                         QStringLiteral("field \"%1\" has the type \"%2\"").arg(attrname, type));
                return false;
            }
            listed[field] = true;
        } else if (name == QLatin1String("ROWDATA")) {
            // The field list must come before the rows, because listed decides which row
            // attributes are allowed.
            if (!sawFields) {
                setError(error, QStringLiteral("the packet has no field list"));
                return false;
            }
            sawRowData = true;
        } else if (name == QLatin1String("ROW")) {
            if (!sawRowData) {
                setError(error, QStringLiteral("a row stands outside ROWDATA"));
                return false;
            }
            ++rowNo;
            // Now and then: the progress, and room for one more record.
            if ((rowNo & 0xFFF) == 0 && progress && !progress(xml.characterOffset(), total)) {
                if (cancelled)
                    *cancelled = true;
                setError(error, QStringLiteral("cancelled"));
                return false;
            }
            // Checked before the row state, so once the limit is reached any further ROW fails, a
            // deleted one too.
            if (rows.size() >= ReadingTable::MaxRecords) {
                setError(error, QStringLiteral("the packet is too large for the reading table, "
                                               "which holds at most %1 records")
                                    .arg(ReadingTable::MaxRecords));
                return false;
            }
            int state = 0;
            if (attrs.hasAttribute(QLatin1String("RowState")))
                state = attrs.value(QLatin1String("RowState")).toInt();
            if (state & kRowDeleted)
                continue;
            // A modified row with no kept row before it is taken as a new row.
            const bool modified = (state & kRowModified) && !rows.isEmpty();
            // Starts from the last kept row, so attributes it leaves out keep the earlier values.
            // Example: a row with No 1 and Value 2.0, then a ROW with RowState 8 and Value 2.5,
            // leave one row: No 1, Value 2.5.
            ReadingRecord r = modified ? rows.last() : ReadingRecord();
            for (const QXmlStreamAttribute &a : attrs) {
                const QStringRef attr = a.name();
                if (attr == QLatin1String("RowState"))
                    continue;
                int field = 0;
                while (field < ReadingTable::FieldCount &&
                       attr != QLatin1String(kFields[field].name))
                    ++field;
                // An attribute must name a field of kFields that the packet also listed.
                if (field == ReadingTable::FieldCount || !listed[field]) {
                    setError(error,
                             QStringLiteral("row %1 has the value \"%2\", which is not a field "
                                            "of the packet")
                                 .arg(rowNo)
                                 .arg(attr.toString()));
                    return false;
                }
                // A value like the one before in its column shares that
                // one's text: units, functions and remarks repeat.
                const QStringRef value = a.value();
                if (value != lastText[field])
                    lastText[field] = value.toString();
                // The first bad No or Time fails the whole parse; no partial rows are returned.
                if (!applyAttribute(r, field, lastText[field], error, rowNo))
                    return false;
            }
            if (modified)
                rows.last() = r;
            else
                rows.append(r);
        }
    }
    // Also reports a document that stops short of its end once all of it was fed.
    if (xml.hasError()) {
        setError(error, QStringLiteral("Line %1, column %2: %3")
                            .arg(xml.lineNumber())
                            .arg(xml.columnNumber())
                            .arg(xml.errorString()));
        return false;
    }
    if (!sawPacket) {
        setError(error, QStringLiteral("the file holds no data packet"));
        return false;
    }
    if (!sawRowData) {
        setError(error, QStringLiteral("the packet has no ROWDATA"));
        return false;
    }
    // Records reach the caller only on success.
    if (records)
        *records = rows;
    return true;
}

ReadingLoad ReadingXmlPacket::read(ReadingTable &table, const QString &path,
                                   const ReadingLoadProgress &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadingLoad::failed(file.errorString());
    // A device that reports no size gives 0 here, so the limit is checked again while reading
    // below.
    if (file.size() > ReadingTable::MaxFileBytes)
        return ReadingLoad::tooLarge(file.size(), ReadingTable::MaxFileBytes);
    // Read in pieces up to the limit: a device that reports no size (a pipe,
    // /dev/zero) may never end.
    QByteArray bytes;
    QByteArray piece;
    // An empty piece ends the loop, whether at end of file or on a read error, which is checked
    // after.
    do {
        piece = file.read(1024 * 1024);
        bytes += piece;
        if (bytes.size() > ReadingTable::MaxFileBytes)
            return ReadingLoad::tooLarge(bytes.size(), ReadingTable::MaxFileBytes);
    } while (!piece.isEmpty());
    if (file.error() != QFileDevice::NoError)
        return ReadingLoad::failed(file.errorString());
    QVector<ReadingRecord> rows;
    QString error;
    bool cancelled = false;
    const bool ok = parse(bytes, &rows, &error, progress, &cancelled);
    // Closes the progress display whatever the outcome.
    if (progress)
        progress(1, 1);
    // A cancel or a failed parse leaves the table unchanged.
    if (cancelled) {
        ReadingLoad r;
        r.status = ReadingLoad::Status::Cancelled;
        return r;
    }
    if (!ok)
        return ReadingLoad::failed(error);
    ReadingLoad r;
    r.rows = rows.size();
    // Replaces all records, unlike the text file's load, which appends them.
    table.replaceAll(std::move(rows));
    return r;
}
