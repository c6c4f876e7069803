// Prints what the decoders and the table models make of random frames of
// every live and stored layout, one line per frame: the record's fields as
// decoded, then every cell of its row in the mode's table model. Together with
// a committed expected output it pins the decoding of all sixteen layouts,
// including the frames dropped for being too short, so that a change of the
// decoder's structure can be shown to change nothing.
//
//   layoutcells <seed> <count>
//   layoutcells --files <file>...   (inputs of the frame fuzzer)
//
// Each of the `count` rounds builds one frame per layout and type from the
// simulator's encoder. Field values are drawn from a fixed generator (the
// output depends on the seed alone): edge values (NaN, infinities, zero,
// negative and huge floats, unit and status bytes in and out of range) as well
// as ordinary readings. Some payloads are cut 1 to 3 bytes short and some
// carry a mode byte that is no mode.
//
// Everything runs on the main thread; the decoders emit synchronously.

#include "datamodel.h"
#include "dmmdata.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mydmm.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSharedPointer>
#include <QString>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

QTextStream out(stdout);

// splitmix64: the same sequence on every platform and standard library.
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return int(next() % quint64(n)); }
    template <typename T, int N> T pick(const T (&values)[N]) { return values[below(N)]; }

private:
    quint64 m_state;
};

float randomFloat(Random &rng)
{
    static const float edges[] = {0.0f,
                                  -0.0f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::max(),
                                  -std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::denorm_min(),
                                  1e12f,
                                  -1e12f,
                                  2147483648.0f,
                                  9.999f,
                                  10.0f,
                                  99.99f,
                                  100.0f,
                                  0.005f,
                                  -5.5f,
                                  1.5f,
                                  123.456f};
    switch (rng.below(5)) {
    case 0:
        return rng.pick(edges);
    case 1: {
        // Any bit pattern, NaN payloads and subnormals included.
        const quint32 bits = quint32(rng.next());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    case 2:
        return float(rng.below(20000)) / 1000.0f; // 0 .. 20 with three decimals
    case 3:
        return float(rng.below(1000000)) / 10.0f; // 0 .. 100000
    default:
        return -float(rng.below(100000)) / 100.0f;
    }
}

quint8 randomUnit(Random &rng)
{
    static const quint8 values[] = {0, 1, 2, 3, 255};
    return rng.below(4) == 0 ? rng.pick(values) : quint8(rng.below(3));
}

quint8 randomFlag(Random &rng)
{
    static const quint8 values[] = {0, 1, 2, 5, 255};
    return rng.pick(values);
}

quint8 randomCode(Random &rng)
{
    static const quint8 values[] = {0, 1, 2, 3, 4, 255};
    return rng.pick(values);
}

qint16 randomInt16(Random &rng)
{
    static const qint16 values[] = {0, 1, -1, 500, -100, 32767, -32768};
    return rng.below(3) == 0 ? rng.pick(values) : qint16(rng.next());
}

qint32 randomInt32(Random &rng)
{
    static const qint32 values[] = {0, 1000, -1, std::numeric_limits<qint32>::max(),
                                    std::numeric_limits<qint32>::min()};
    return rng.below(3) == 0 ? rng.pick(values) : qint32(rng.next());
}

quint16 randomTime(Random &rng)
{
    static const quint16 values[] = {0, 0x0A05, 0x003C, 0xFFFF, 0x6363};
    return rng.below(3) == 0 ? rng.pick(values) : quint16(rng.next());
}

MeterFrameEncoder::Fields randomFields(Random &rng, quint8 mode)
{
    MeterFrameEncoder::Fields f;
    f.mode = mode;
    f.current = randomFloat(rng);
    f.currentUnit = randomUnit(rng);
    f.vset = randomInt16(rng);
    f.vout = randomInt16(rng);
    f.res = randomFloat(rng);
    f.resUnit = randomUnit(rng);
    f.overRange = randomFlag(rng);
    f.dar = randomFloat(rng);
    f.pi = randomFloat(rng);
    f.indicator = randomCode(rng);
    f.testTime = randomTime(rng);
    f.elapsedTime = randomTime(rng);
    f.setTime = randomTime(rng);
    f.setTime2 = randomTime(rng);
    f.res2 = randomFloat(rng);
    f.res2Unit = randomUnit(rng);
    f.res2OverRange = randomFlag(rng);
    f.ratio = randomFloat(rng);
    f.compLimit = randomInt32(rng);
    f.compLimitUnit = randomUnit(rng);
    f.compResult = randomCode(rng);
    f.cap = randomFloat(rng);
    f.capCode = randomCode(rng);
    f.volt = randomInt16(rng);
    f.coupling = randomFlag(rng);
    f.negative = randomFlag(rng);
    f.voltCode = randomCode(rng);
    f.resCode = randomCode(rng);
    f.auxWord = randomInt16(rng);
    f.testing = randomFlag(rng);
    return f;
}

QString num(double v)
{
    // Round-trip precision; the sign of zero and NaN/inf spelled out.
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (v == 0.0)
        return std::signbit(v) ? QStringLiteral("-0") : QStringLiteral("0");
    return QString::number(v, 'g', 17);
}

QString box(const char *name, const ValueBox &b)
{
    return QStringLiteral(" %1=[%2|%3|%4]").arg(QLatin1String(name), b.text, num(b.value), b.unit);
}

QString box(const char *name, const ValueBoxInt &b)
{
    return QStringLiteral(" %1=[%2|%3|%4]")
        .arg(QLatin1String(name), b.text)
        .arg(b.value)
        .arg(b.unit);
}

QString field(const char *name, qint64 v)
{
    return QStringLiteral(" %1=%2").arg(QLatin1String(name)).arg(v);
}

// Every member of the record, read before any view touches it (a view
// normalises non-finite boxes in place).
QString recordFields(const DMMData &d)
{
    QString s = QStringLiteral("mode=%1").arg(int(d.mode));
    s += field("aux", d.auxWord) + field("testing", d.testing);
    switch (d.mode) {
    case DMMData::dmIR:
    case DMMData::dmTime:
    case DMMData::dmPI:
    case DMMData::dmDAR:
    case DMMData::dmCOMP: {
        const auto &r = static_cast<const DMMDataIR &>(d);
        s += box("cur", r.current) + box("vset", r.vset) + box("vout", r.vout) + box("res", r.res);
        s += field("over", r.overRange) + box("dar", r.dar) + box("pi", r.pi);
        s += field("ind1", r.indicator1) + field("ind2", r.indicator2) + field("tt", r.testTime);
        if (d.mode == DMMData::dmCOMP) {
            const auto &c = static_cast<const DMMDataCOMP &>(d);
            s += box("limit", c.compLimit) + field("result", c.compResult);
            break;
        }
        if (d.mode == DMMData::dmIR)
            break;
        const auto &t = static_cast<const DMMDataTime &>(d);
        s += field("et", t.elapsedTime) + field("st", t.setTime);
        if (d.mode == DMMData::dmTime)
            break;
        const auto &p = static_cast<const DMMDataPIDAR &>(d);
        s += box("res2", p.res2) + field("st2", p.setTime2) + field("over2", p.res2OverRange);
        if (d.mode == DMMData::dmPI)
            s += box("ratio", static_cast<const DMMDataPI &>(d).piRatio);
        else
            s += box("ratio", static_cast<const DMMDataDAR &>(d).darRatio);
        break;
    }
    case DMMData::dmCAP: {
        const auto &c = static_cast<const DMMDataCAP &>(d);
        s += box("cap", c.cap) + box("vset", c.vset) + field("over", c.overRange) +
             field("under", c.underRange);
        break;
    }
    case DMMData::dmVOLT: {
        const auto &v = static_cast<const DMMDataVOLT &>(d);
        s += box("volt", v.volt) + QStringLiteral(" coupling=") + v.coupling +
             field("neg", v.negative) + field("low", v.low) + field("ol", v.overload);
        break;
    }
    case DMMData::dmRES: {
        const auto &r = static_cast<const DMMDataRES &>(d);
        s += box("res", r.res) + field("over", r.overRange);
        break;
    }
    }
    return s;
}

// The row of the record in its model; column 1 (the local time of decoding)
// is left out because it differs from run to run.
QString rowCells(DataModel *model, const QSharedPointer<DMMData> &record)
{
    model->clear();
    const int rows = model->addData(record);
    const int row = rows - 1;
    QString s = QStringLiteral(" ||");
    for (int c = 0; c < model->columnCount(); ++c) {
        if (c == 1)
            continue;
        s += QLatin1Char(' ') + model->data(model->index(row, c)).toString() + QLatin1Char('|');
    }
    s += QStringLiteral(" main=") + model->getMainValue(row).toString();
    return s;
}

// Log lines of the decoders (too-short frames) go into the output too.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    out << " [log: " << msg << ']';
}

// Prints the record of the last decoding, if any, with its row in `models`.
void printReceived(QSharedPointer<DMMData> &received, ModelSet &models, bool stored)
{
    if (!received) {
        out << " none\n";
        return;
    }
    if (!received->dateTime.isValid())
        out << " invalid-time-stamp";
    DataModel *model =
        stored ? models.storedModel(received->mode) : models.liveModel(received->mode);
    out << ' ' << recordFields(*received);
    if (model)
        out << rowCells(model, received);
    out << '\n';
    received.clear();
}

void randomFrames(quint64 seed, int count)
{
    Random rng(seed);
    MyDMM link;
    ModelSet models;

    QSharedPointer<DMMData> received;
    QObject::connect(&link, &MyDMM::updateLiveData,
                     [&](QSharedPointer<DMMData> d) { received = d; });
    QObject::connect(&link, &MyDMM::updateStoreData,
                     [&](QSharedPointer<DMMData> d) { received = d; });

    for (int round = 0; round < count; ++round) {
        for (int stored = 0; stored < 2; ++stored) {
            for (quint8 mode = 0; mode < 8; ++mode) {
                quint8 frameMode = mode;
                if (rng.below(40) == 0)
                    frameMode = rng.below(2) ? 8 : 255;
                const MeterFrameEncoder::Fields f = randomFields(rng, frameMode);
                QByteArray payload = stored ? MeterFrameEncoder::storedPayload(f)
                                            : MeterFrameEncoder::livePayload(f);
                int cut = 0;
                if (rng.below(10) == 0)
                    cut = 1 + rng.below(3);
                payload.chop(cut);
                const QByteArray frame = MeterFrameEncoder::frame(
                    stored ? MeterFrameEncoder::Stored : MeterFrameEncoder::Live, payload);

                // The frame itself follows from seed and round; the line
                // names it by round, mode byte and cut.
                out << (stored ? 'S' : 'L') << ' ' << round << " m" << frameMode;
                if (cut)
                    out << " cut" << cut;
                if (stored)
                    link.decodeStoreData(frame);
                else
                    link.decodeLiveData(frame);
                printReceived(received, models, stored != 0);
            }
        }
    }
}

// Each file the way the frame fuzzer takes it: the first byte sets the size
// of the deliveries to the link, the rest is the byte stream; afterwards the
// rest goes to both decoders as one frame.
int files(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "layoutcells: cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray input = file.readAll();
        out << "file " << QFileInfo(path).fileName() << '\n';
        out << "  stream:";
        if (input.isEmpty())
            continue;
        const int chunk = 1 + uchar(input.at(0));
        const QByteArray data = input.mid(1);

        MyDMM link;
        ModelSet models;
        QSharedPointer<DMMData> received;
        bool streaming = true;
        QObject::connect(&link, &MyDMM::updateLiveData, [&](QSharedPointer<DMMData> d) {
            received = d;
            if (streaming)
                printReceived(received, models, false);
        });
        QObject::connect(&link, &MyDMM::updateStoreData, [&](QSharedPointer<DMMData> d) {
            received = d;
            if (streaming)
                printReceived(received, models, true);
        });
        for (int off = 0; off < data.size(); off += chunk) {
            const QByteArray part = data.mid(off, chunk);
            link.slotSerialDeviceRead(reinterpret_cast<const uint8_t *>(part.constData()),
                                      uint(part.size()));
        }
        streaming = false;
        out << "\n  pending " << link.pendingBytes() << '\n';
        out << "  as live frame:";
        link.decodeLiveData(data);
        printReceived(received, models, false);
        out << "  as stored frame:";
        link.decodeStoreData(data);
        printReceived(received, models, true);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    out.setCodec("UTF-8");
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--files")) {
        qInstallMessageHandler(captureMessage);
        const int rc = files(args.mid(1));
        out.flush();
        return rc;
    }
    bool seedOk = false;
    bool countOk = false;
    const quint64 seed = args.size() == 2 ? args.at(0).toULongLong(&seedOk) : 0;
    const int count = args.size() == 2 ? args.at(1).toInt(&countOk) : 0;
    if (!seedOk || !countOk || count < 0) {
        std::fprintf(stderr, "usage: layoutcells <seed> <count>\n"
                             "       layoutcells --files <file>...\n");
        return 2;
    }
    qInstallMessageHandler(captureMessage);
    randomFrames(seed, count);
    out.flush();
    return 0;
}
