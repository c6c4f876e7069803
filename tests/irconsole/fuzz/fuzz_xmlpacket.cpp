// libFuzzer target: arbitrary bytes as an XML data packet. A packet that is
// read is written again; the written packet must be read back and write the
// same bytes, and its text file must load with the same number of rows.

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quietHandler);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QVector<ReadingRecord> rows;
    QString error;
    if (!ReadingXmlPacket::parse(bytes, &rows, &error)) {
        if (error.isEmpty() || !rows.isEmpty())
            broken("a refused packet gave no cause or rows");
        return 0;
    }

    ReadingTable table;
    table.setTimeFormat(QStringLiteral("HH:mm:ss"));
    table.replaceAll(rows);
    const QByteArray packet = ReadingXmlPacket::toBytes(table);
    for (const char c : packet) {
        if (static_cast<unsigned char>(c) >= 0x80)
            broken("the written packet is not ASCII");
    }
    QVector<ReadingRecord> again;
    if (!ReadingXmlPacket::parse(packet, &again, &error) || again.size() != rows.size())
        broken("the written packet does not load back");
    ReadingTable back;
    back.setTimeFormat(QStringLiteral("HH:mm:ss"));
    back.replaceAll(again);
    if (ReadingXmlPacket::toBytes(back) != packet)
        broken("the packet reloaded writes other bytes");

    ReadingTable text;
    if (!ReadingTextFile::appendFromBytes(text, ReadingTextFile::toBytes(table)).ok() ||
        text.size() != table.size())
        broken("the written text file does not load with the same rows");
    return 0;
}
