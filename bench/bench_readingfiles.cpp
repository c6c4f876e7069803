// Loading large reading files into irconsole's table with its grid shown:
// time, records, and the heap the load leaves held and needs at its peak,
// for a tab-separated text file and an XML data packet of a given size.
#include "consoledialogs.h"
#include "readinggrid.h"
#include "readingrecorder.h"
#include "readingtable.h"
#include "recordactions.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include "benchrunner.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr qint64 kMB = 1000 * 1000;

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // small blocks and mapped ones
}

double peakRssMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Records as the program writes them: GBK ohm signs, CR LF line ends.
QByteArray textLine(int i)
{
    return QByteArray::number(i) + '\t' +
           QTime(0, 0).addSecs(i % 86400).toString(QStringLiteral("HH:mm:ss")).toLatin1() + '\t' +
           QByteArray::number(i % 1000) + '.' + QByteArray::number(i % 100) +
           "\tM\xA6\xB8\tIR:500V 20G\xA6\xB8\tContinuous\r\n";
}

QByteArray xmlRow(int i)
{
    return "<ROW No=\"" + QByteArray::number(i) + "\" Time=\"" +
           QTime(0, 0).addSecs(i % 86400).toString(QStringLiteral("HH:mm:ss")).toLatin1() +
           "000\" Value=\"" + QByteArray::number(i % 1000) + '.' + QByteArray::number(i % 100) +
           "\" Unit=\"M&#937;\" V_Range=\"IR:500V 20G&#937;\" I_Range=\"Continuous\"/>";
}

const char kXmlHead[] =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"No\" fieldtype=\"i4\"/><FIELD attrname=\"Time\" fieldtype=\"time\"/>"
    "<FIELD attrname=\"Value\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Unit\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"V_Range\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"I_Range\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>";

// Writes a file of about the given size, piece by piece.
QString makeFile(const QTemporaryDir &dir, bool xml, qint64 bytes)
{
    const QString path = dir.filePath(xml ? QStringLiteral("big.xml") : QStringLiteral("big.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(xml ? QByteArray(kXmlHead) : QByteArray("No\tTime\tValue\tUnit\tFunction\tRemark\r\n"));
    QByteArray piece;
    for (int i = 1; f.size() + piece.size() < bytes; ++i) {
        piece += xml ? xmlRow(i) : textLine(i);
        if (piece.size() > 1 << 20) {
            f.write(piece);
            piece.clear();
        }
    }
    f.write(piece);
    if (xml)
        f.write("</ROWDATA></DATAPACKET>");
    return path;
}

void load(benchmark::State &state, bool xml)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, xml, state.range(0) * kMB);
    int rows = 0;
    double heldMB = 0;
    for (auto _ : state) {
        ReadingTable table;
        ReadingGrid grid(&table);
        grid.show();
        ReadingRecorder recorder(&table);
        ConsoleDialogs dialogs;
        dialogs.message = [&state](const QString &, const QString &text, ConsoleDialogs::Icon) {
            state.SkipWithError(qPrintable(text));
        };
        dialogs.progress = [](qint64, qint64) { return true; };
        RecordActions actions(&table, &recorder, &dialogs);
        const size_t before = heapInUse();
        actions.openFrom(path);
        QApplication::processEvents();
        heldMB = double(heapInUse() - before) / kMB;
        rows = table.size();
    }
    state.counters["file_MB"] = double(QFile(path).size()) / kMB;
    state.counters["rows"] = rows;
    state.counters["held_MB"] = heldMB;
    state.counters["peak_rss_MB"] = peakRssMB();
}

void BM_LoadTextFile(benchmark::State &state)
{
    load(state, false);
}

void BM_LoadXmlPacket(benchmark::State &state)
{
    load(state, true);
}

} // namespace

// Peak RSS is that of the whole process so far: run one case at a time
// (--benchmark_filter) to read it for that case.
BENCHMARK(BM_LoadTextFile)->Arg(20)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXmlPacket)->Arg(20)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
