// Replay of a capture of 1,000,000 meter frames, one frame per 64-byte input
// report as the cable sends them: reading the capture alone, reading and
// decoding into records (what the windows' replay does), and the whole irlog
// replay (capture, frame assembly, decoding, table cells, CSV to /dev/null).
// "frames_per_s" is the rate on one core; "x_cable" the multiple of the
// cable's ceiling of about 1,000 frames per second.

#include "capturereader.h"
#include "capturewriter.h"
#include "localtimezone.h"
#include "meterframeencoder.h"
#include "meterreportdecoder.h"
#include "mydmm.h"
#include "readingwriter.h"
#include "virtualtester.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "benchrunner.h"

#include <benchmark/benchmark.h>

namespace {

// Each report in the capture carries one frame, so every benchmark expects exactly this many
// frames per iteration and skips with an error on any shortfall.
constexpr int Frames = 1000000;
// x_cable divides the frame count by this before the rate is taken: 1,000,000 frames in 0.5 s
// gives 2,000,000 frames/s and x_cable 2,000.
constexpr double CableFramesPerSecond = 1000.0;

// The capture, written once: live frames with a stored one after every tenth.
const QString &capturePath()
{
    // Static, so the directory and the capture in it last for the whole run and are written only
    // once for all three benchmarks.
    static QTemporaryDir dir;
    // The lambda runs on the first call alone; every later call gets the same path, or the empty
    // string that each benchmark turns into a skip.
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("million.pcap"));
        QList<QByteArray> reports;
        const QList<MeterFrameEncoder::Fields> stored = VirtualTester::storedFields();
        // A cycle of 100 distinct reports: the frames at 9, 19, … 99 are stored ones, chosen from
        // the stored fields by i modulo their count, and the other 90 are live.
        for (int i = 0; i < 100; ++i) {
            const QByteArray frame =
                i % 10 == 9 ? MeterFrameEncoder::storedFrame(stored.at(i % stored.size()))
                            : MeterFrameEncoder::liveFrame(VirtualTester::liveFields(i));
            // Report layout: byte 0 holds the frame's length, then the frame, zero-padded;
            // left(64) keeps every report at the 64 bytes written below.
            QByteArray report(64, '\0');
            report[0] = char(frame.size());
            report.replace(1, frame.size(), frame);
            reports << report.left(64);
        }
        CaptureWriter writer;
        if (!writer.open(file))
            return QString();
        UsbAddress address;
        writer.writeDeviceDescriptor(0, address, 0x1A86, 0xE429);
        // Reports repeat every 100 frames, and their timestamps step by 1000 per report.
        for (int i = 0; i < Frames; ++i) {
            const QByteArray &r = reports.at(i % reports.size());
            writer.writeInputReport(int64_t(i) * 1000, address,
                                    reinterpret_cast<const unsigned char *>(r.constData()), 64);
        }
        // A failed close also yields the empty path, so a partly written capture is never
        // replayed.
        return writer.close() ? file : QString();
    }();
    return path;
}

void report(benchmark::State &state, int64_t frames)
{
    // kIsRate divides the counter by the benchmark's elapsed time, turning totals into per-second
    // figures.
    state.counters["frames_per_s"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["x_cable"] =
        benchmark::Counter(double(frames) / CableFramesPerSecond, benchmark::Counter::kIsRate);
}

void BM_ReadCapture(benchmark::State &state)
{
    if (capturePath().isEmpty()) {
        state.SkipWithError("the capture could not be written");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        CaptureReader reader;
        if (!reader.open(capturePath())) {
            state.SkipWithError("the capture could not be read");
            return;
        }
        CapturedReport r;
        while (reader.next(r))
            ++frames;
    }
    // frames accumulates over every iteration, hence the comparison with iterations times Frames.
    if (frames != int64_t(state.iterations()) * Frames)
        state.SkipWithError("reports lost");
    report(state, frames);
}
BENCHMARK(BM_ReadCapture)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DecodeCapture(benchmark::State &state)
{
    if (capturePath().isEmpty()) {
        state.SkipWithError("the capture could not be written");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        MyDMM link;
        // One counter serves both signals, so live and stored readings together must add up to
        // Frames.
        auto take = [&frames](QSharedPointer<DMMData>) { ++frames; };
        QObject::connect(&link, &MyDMM::updateLiveData, take);
        QObject::connect(&link, &MyDMM::updateStoreData, take);
        CaptureReader reader;
        if (!reader.open(capturePath())) {
            state.SkipWithError("the capture could not be read");
            return;
        }
        CapturedReport r;
        while (reader.next(r)) {
            const auto *bytes = reinterpret_cast<const uint8_t *>(r.data.constData());
            // The first byte gives the frame's length; clamping it to the bytes after it keeps a
            // bad length from reaching past the report's end.
            link.slotSerialDeviceRead(bytes + 1, std::min<uint>(bytes[0], uint(r.data.size() - 1)));
        }
    }
    if (frames != int64_t(state.iterations()) * Frames)
        state.SkipWithError("frames lost");
    report(state, frames);
}
BENCHMARK(BM_DecodeCapture)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReplayCapture(benchmark::State &state)
{
    if (capturePath().isEmpty()) {
        state.SkipWithError("the capture could not be written");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        ReadingWriter writer(ReadingWriter::Format::Csv);
        if (!writer.open(QStringLiteral("/dev/null"))) {
            state.SkipWithError("/dev/null cannot be written");
            return;
        }
        MeterReportDecoder decoder(&writer);
        CaptureReader reader;
        if (!reader.open(capturePath())) {
            state.SkipWithError("the capture could not be read");
            return;
        }
        CapturedReport r;
        while (reader.next(r)) {
            // feed fails only when a reading cannot be written, which ends the benchmark.
            if (!decoder.feed(r)) {
                state.SkipWithError("a reading could not be written");
                return;
            }
        }
        // The decoder's own totals are used, so readings it drops count as lost frames.
        frames += decoder.liveReadings() + decoder.storedReadings();
        (void)writer.close();
    }
    if (frames != int64_t(state.iterations()) * Frames)
        state.SkipWithError("frames lost");
    report(state, frames);
}
BENCHMARK(BM_ReplayCapture)->Unit(benchmark::kMillisecond)->Iterations(1);

void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    // Qt's messages are discarded so they do not interleave with the benchmark's output.
    qInstallMessageHandler(quietHandler);
    // As irlog does at start.
    LocalTimeZone::pinSystemZone();
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
