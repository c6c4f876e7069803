#ifndef READINGXMLPACKET_H
#define READINGXMLPACKET_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include "readingload.h"
#include "readingtable.h"

// The reading table as an XML data packet: DATAPACKET Version 2.0 with the
// field list in METADATA and one ROW per record in ROWDATA, the fields as
// attributes. The packet is written as plain ASCII: every other character is
// a numeric character reference (the ohm sign is "&#937;"), so any XML
// parser reads it. Older packets carry raw GBK bytes without an encoding
// declaration; a packet without a declared encoding is read as GBK unless it
// starts with a UTF-8 byte-order mark. Runs in the caller's thread.
class ReadingXmlPacket
{
public:
    static QByteArray toBytes(const ReadingTable &table);
    [[nodiscard]] static bool write(const ReadingTable &table, const QString &path,
                                    QString *error = nullptr);

    // Parses a whole packet; nothing is returned unless all of it is sound.
    // A row element with more attributes than the packet lists fields (and
    // its row state) is refused before the parser reads on.
    [[nodiscard]] static bool parse(const QByteArray &bytes, QVector<ReadingRecord> *records,
                                    QString *error = nullptr,
                                    const ReadingLoadProgress &progress = ReadingLoadProgress(),
                                    bool *cancelled = nullptr);
    // Replaces the table's records with those of the file. On any error the
    // table is left as it was.
    static ReadingLoad read(ReadingTable &table, const QString &path,
                            const ReadingLoadProgress &progress = ReadingLoadProgress());

    // Field value texts of the packet format.
    static QString timeToText(const QTime &time);
    static QTime timeFromText(const QString &text);
};

#endif // READINGXMLPACKET_H
