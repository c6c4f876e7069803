// libFuzzer target: arbitrary bytes as a reading text file. The first input
// byte chooses the pieces in which the line reader gets the rest, which must
// not change what is read. Whatever is read is written again and must load
// back unchanged, as text and as XML packet.

#include "readingtable.h"
#include "readingtextfile.h"
#include "readingxmlpacket.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quietHandler);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int piece = 1 + data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    ReadingTable table;
    table.setTimeFormat(kTimeFormat);
    const ReadingLoad load = ReadingTextFile::appendFromBytes(table, bytes);
    if (load.rows != table.size() || load.status == ReadingLoad::Status::Cancelled)
        broken("the load counted other rows than it appended");

    ReadingTable pieces;
    pieces.setTimeFormat(kTimeFormat);
    const ReadingLoad inPieces = ReadingTextFile::appendFromBytes(pieces, bytes, piece);
    if (inPieces.status != load.status || inPieces.line != load.line ||
        pieces.records() != table.records())
        broken("reading in pieces read something else");

    const QByteArray written = ReadingTextFile::toBytes(table);
    ReadingTable back;
    back.setTimeFormat(kTimeFormat);
    if (!ReadingTextFile::appendFromBytes(back, written).ok() || back.size() != table.size() ||
        ReadingTextFile::toBytes(back) != written)
        broken("the written text file does not load back the same");

    QVector<ReadingRecord> rows;
    QString error;
    if (!ReadingXmlPacket::parse(ReadingXmlPacket::toBytes(table), &rows, &error) ||
        rows.size() != table.size())
        broken("the written packet does not load with the same rows");
    return 0;
}
