/*
 * Converts between QString and GBK bytes through the Qt codec when it exists, with fallbacks that
 * handle only ASCII and the ohm sign. Utf8Checker validates UTF-8 incrementally. It keeps its
 * pending-sequence state between feed calls, so a multi-byte character may be split across pieces.
 */
#include "ansitext.h"

#include <QTextCodec>

#include <cstring>

namespace {

QTextCodec *gbk()
{
    // Looked up once and may be null; a null codec selects the fallbacks below.
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

namespace AnsiText {

QByteArray toGbkBytes(const QString &text)
{
    if (QTextCodec *codec = gbk())
        return codec->fromUnicode(text);
    // Without the codec only the ohm sign needs special care; the other
    // texts of the program are plain ASCII.
    QByteArray out;
    for (const QChar c : text) {
        if (c == QChar(0x03A9))
            out.append("\xA6\xB8", 2);
        else if (c.unicode() < 0x80)
            out.append(char(c.unicode()));
        else
            out.append('?');
    }
    return out;
}

QString fromGbkBytes(const QByteArray &bytes)
{
    return fromGbk(bytes.constData(), bytes.size());
}

QString fromGbk(const char *data, int size)
{
    if (QTextCodec *codec = gbk())
        return codec->toUnicode(data, size);
    QString out;
    for (int i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        // The pair needs both bytes present, so a lone trailing lead byte becomes a replacement
        // character.
        if (b == 0xA6 && i + 1 < size && static_cast<unsigned char>(data[i + 1]) == 0xB8) {
            out.append(QChar(0x03A9));
            ++i;
        } else if (b < 0x80) {
            out.append(QLatin1Char(char(b)));
        } else {
            out.append(QChar::ReplacementCharacter);
        }
    }
    return out;
}

bool gbkCanEncode(const QString &text)
{
    if (QTextCodec *codec = gbk())
        return codec->canEncode(text);
    // Mirrors the fallback encoder, which can spell only ASCII and the ohm sign.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 && c != QChar(0x03A9))
            return false;
    }
    return true;
}

void Utf8Checker::feed(const char *data, qint64 size)
{
    // An error is sticky, so later pieces are ignored.
    if (!m_valid)
        return;
    for (qint64 i = 0; i < size; ++i) {
        // Plain ASCII, the bulk of most files, eight bytes at a time.
        while (m_need == 0 && size - i >= 8) {
            quint64 word;
            // memcpy avoids an unaligned read, and the mask tests the high bit of each of the
            // eight bytes.
            std::memcpy(&word, data + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (m_need > 0) {
            if (b < m_lo || b > m_hi) {
                m_valid = false;
                return;
            }
            // Only the first continuation byte has a narrowed range; the rest take the full 80 to
            // BF.
            m_lo = 0x80;
            m_hi = 0xBF;
            if (--m_need == 0)
                m_multiByte = true;
            continue;
        }
        if (b < 0x80)
            continue;
        // Lead byte: how many continuation bytes follow, and the range the
        // first of them must lie in.
        m_lo = 0x80;
        m_hi = 0xBF;
        // Leads 80 to C1 and F5 upward fall through to the last branch. E0 needs A0 or higher and
        // F0 needs 90 or higher, which rules out overlong forms. ED stops at 9F to exclude
        // surrogates, and F4 stops at 8F to stay within U+10FFFF. E0 9F, for example, is rejected.
        if (b >= 0xC2 && b <= 0xDF) {
            m_need = 1;
        } else if (b == 0xE0) {
            m_need = 2;
            m_lo = 0xA0;
        } else if (b == 0xED) {
            m_need = 2;
            m_hi = 0x9F;
        } else if (b >= 0xE1 && b <= 0xEF) {
            m_need = 2;
        } else if (b == 0xF0) {
            m_need = 3;
            m_lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            m_need = 3;
        } else if (b == 0xF4) {
            m_need = 3;
            m_hi = 0x8F;
        } else {
            m_valid = false;
            return;
        }
    }
}

} // namespace AnsiText
