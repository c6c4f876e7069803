#ifndef ANSITEXT_H
#define ANSITEXT_H

// The program keeps its texts as Unicode. Where they leave the program
// (reading files, printouts) they are single-byte ANSI text of code page 936,
// so the ohm sign is written as the two bytes A6 B8. Files written by other
// programs may be UTF-8 instead; the checker below tells them apart.

#include <QByteArray>
#include <QString>

namespace AnsiText {

QByteArray toGbkBytes(const QString &text);
QString fromGbkBytes(const QByteArray &bytes);
QString fromGbk(const char *data, int size);
// Whether every character of the text has a GBK spelling.
bool gbkCanEncode(const QString &text);

// Checks bytes handed over piece by piece for being well-formed UTF-8
// (no overlong forms, no surrogates, nothing above U+10FFFF).
class Utf8Checker
{
public:
    void feed(const char *data, qint64 size);
    // Well-formed so far and not stopped inside a sequence.
    bool valid() const { return m_valid && m_need == 0; }
    // At least one sequence of two or more bytes was seen.
    bool sawMultiByte() const { return m_multiByte; }

private:
    bool m_valid = true;
    bool m_multiByte = false;
    int m_need = 0; // continuation bytes still expected
    unsigned char m_lo = 0x80, m_hi = 0xBF;
};

} // namespace AnsiText

#endif // ANSITEXT_H
