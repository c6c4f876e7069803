#ifndef READINGTEXTFILE_H
#define READINGTEXTFILE_H

#include "readingload.h"

#include <QByteArray>
#include <QString>

class ReadingTable;

// The tab-separated text file of the reading table: a titles line, one line
// per record, "NULL" for an empty field, CR LF line ends, GBK bytes. Runs in
// the caller's thread (the GUI thread); a long load reports its progress and
// may be cancelled through the progress callback.
class ReadingTextFile
{
public:
    // Text fields lose TAB, CR and LF (each becomes a blank), so the file
    // always loads back with the same rows. A table holding characters that
    // GBK cannot spell, or whose GBK bytes would read back as UTF-8, is
    // written as UTF-8 with a byte-order mark instead.
    static QByteArray toBytes(const ReadingTable &table);
    [[nodiscard]] static bool write(const ReadingTable &table, const QString &path,
                                    QString *error = nullptr);

    // Appends the records of the file after those already in the table, in
    // one block. The first line is skipped when it is the titles line. A
    // byte-order mark decides the encoding; without one, valid UTF-8 holding
    // multi-byte sequences is read as UTF-8 and anything else as GBK. On a
    // line that does not fit the table the reading stops; the records before
    // it are appended. A cancelled load leaves the table as it was.
    // pieceBytes > 0 hands the bytes to the line reader in pieces of that
    // size, as the file reader does with its larger pieces.
    static ReadingLoad appendFromBytes(ReadingTable &table, const QByteArray &bytes,
                                       int pieceBytes = 0);
    static ReadingLoad read(ReadingTable &table, const QString &path,
                            const ReadingLoadProgress &progress = ReadingLoadProgress());

    // Longest line the reader accepts; the six fields of a record need far
    // less.
    static constexpr int MaxLineBytes = 64 * 1024;
};

#endif // READINGTEXTFILE_H
