#include "mydmm.h"

#include "cablewatch.h"
#include "commandctrl.h"
#include "framelayouts.h"
#include "framereader.h"
#include "hiddevice.h"
#include "irmeterlogging.h"
#include "utils.h"

#include <QDebug>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr char HeaderByte0 = char(0xAB);
constexpr char HeaderByte1 = char(0xCD);
constexpr int FrameTypeLive = 2;
constexpr int FrameTypeStored = 3;
// Smallest length field that can hold the type byte and the checksum.
constexpr int MinLengthField = 3;

// The decoders get the whole frame, checksum included, and compare each
// layout's size with the bytes before the checksum, so that a frame a byte or
// two short is dropped rather than having its checksum read as data.
constexpr int ChecksumSize = 2;
// The mode byte follows the header, the length field and the type byte.
constexpr int ModeOffset = 5;

// The layout that `layoutOf` gives for the frame's mode byte, or null when the
// byte is no mode or the frame is too short for that layout (logged under the
// name of the decoder).
const FrameLayout *checkedLayout(const QByteArray &frame, const FrameLayout *(*layoutOf)(int mode),
                                 const char *decoder)
{
    if (frame.size() <= ModeOffset)
        return nullptr;
    const int mode = uchar(frame.at(ModeOffset));
    const FrameLayout *layout = layoutOf(mode);
    if (layout && frame.size() - ChecksumSize < layout->minSize) {
        qCWarning(irmLink).nospace() << decoder << ": frame of mode " << mode
                                     << " too short: " << frame.size() << " bytes with checksum";
        return nullptr;
    }
    return layout;
}

} // namespace

MyDMM::MyDMM(QObject *parent) : QObject(parent), m_transport(new HIDDevice(nullptr))
{
    qRegisterMetaType<QSharedPointer<DMMData>>("QSharedPointer<DMMData>");
    qRegisterMetaType<QSharedPointer<Command>>("QSharedPointer<Command>");

    // The transport's opened() and closed() are the link's, except while the
    // link swaps the transport over to a returned cable within one session.
    connect(m_transport, &HIDDevice::opened, this, [this] {
        if (!m_switchingCable)
            emit opened();
    });
    connect(m_transport, &HIDDevice::closed, this, [this] {
        if (!m_switchingCable)
            emit closed();
    });
    connect(m_transport, &HIDDevice::readyRead, this, &MyDMM::slotSerialDeviceRead);
    // A cable that stops answering ends the link like a communication timeout,
    // or, with reconnecting on, makes the link wait for it.
    connect(m_transport, &HIDDevice::deviceLost, this, &MyDMM::slotDeviceLost);
    // So does a transport whose command controller gave up: it writes no more.
    connect(m_transport, &HIDDevice::communicationTimeout, this, &MyDMM::sltCommunicationTimeout);

    m_controller = new CommandCtrl(this);
    m_controller->setInterval(10);
    connect(m_controller, &CommandCtrl::nextCommand, this, &MyDMM::nextCommand);
    connect(m_controller, &CommandCtrl::communicationTimeout, this,
            &MyDMM::sltCommunicationTimeout);

    m_watch = new CableWatch(this);
    connect(m_watch, &CableWatch::returned, this, &MyDMM::slotCableReturned);
}

MyDMM::~MyDMM()
{
    close();
    delete m_controller;
    m_controller = nullptr;
    // The transport has no parent. Its destructor closes it once more; that
    // last closed() must not reach a link that is being destroyed.
    disconnect(m_transport, nullptr, this, nullptr);
    delete m_transport;
    m_transport = nullptr;
}

bool MyDMM::open(const QString &path)
{
    if (m_actived)
        return false;
    if (!m_transport->open(path))
        return false;
    rememberCable(path);
    m_currentCommand.clear();
    m_controller->reset();
    m_actived = m_controller->start();
    if (!m_actived) {
        // Do not leave the cable open behind an inactive link: a later open()
        // would find it busy.
        qCWarning(irmLink) << "open: command controller did not start";
        m_transport->close();
        return false;
    }
    emit opened();
    return true;
}

void MyDMM::rememberCable(const QString &path)
{
    // Any interface of any kind: the link opens whatever path it is given.
    const QList<HIDDevInfo> listing = HIDDevice::enumerate(0, 0);
    m_cableKnown = false;
    for (const HIDDevInfo &info : listing) {
        if (info.path == path) {
            m_cable = info;
            m_cableKnown = true;
            return;
        }
    }
}

void MyDMM::shutDown()
{
    m_watch->stop();
    m_waitingForCable = false;
    m_controller->stop();
    m_transport->close();
    m_actived = false;
    emit closed();
}

void MyDMM::close()
{
    if (m_actived)
        shutDown();
}

void MyDMM::setPause(bool pause)
{
    m_controller->setPause(pause);
}

void MyDMM::nextCommand(QSharedPointer<Command> command)
{
    m_currentCommand = command;
    // Nothing is written to the tester and no frame answers a command, so
    // every issued command is completed at once; waiting for an answer that
    // cannot come would end the link with a communication timeout.
    if (command)
        m_controller->response(Pump::Answered);
}

void MyDMM::setReconnect(bool on)
{
    m_reconnect = on;
    if (!on && m_waitingForCable) {
        qCWarning(irmLink) << "reconnect switched off while waiting for the cable";
        sltCommunicationTimeout();
    }
}

void MyDMM::slotDeviceLost()
{
    if (m_waitingForCable)
        return;
    if (!m_reconnect || !m_actived || !m_cableKnown) {
        if (m_reconnect && m_actived)
            qCWarning(irmLink) << "reconnect: the lost cable was never listed, so it cannot be "
                                  "recognised when it returns";
        sltCommunicationTimeout();
        return;
    }
    m_waitingForCable = true;
    m_reopenFailureLogged = false;
    m_lostFor.start();
    m_switchingCable = true;
    m_transport->close();
    m_switchingCable = false;
    // Bytes of a frame the lost cable never finished cannot be completed by
    // the returned one: their length field would hold back the first
    // readings after the gap until enough bytes had come to fill it.
    m_rxBuffer.clear();
    m_rxOffset = 0;
    qCWarning(irmLink).noquote() << "cable lost; waiting for" << m_cable.path << "serial"
                                 << (m_cable.serialNumber.isEmpty() ? QStringLiteral("(none)")
                                                                    : m_cable.serialNumber)
                                 << "to return";
    m_watch->start(m_cable);
    emit linkLost();
}

void MyDMM::slotCableReturned(const QString &path)
{
    if (!m_waitingForCable)
        return;
    m_switchingCable = true;
    const bool reopened = m_transport->open(path);
    m_switchingCable = false;
    if (!reopened) {
        // Often the system has not yet given the user access to a cable just
        // plugged in; the next poll tries again.
        if (!m_reopenFailureLogged) {
            m_reopenFailureLogged = true;
            qCWarning(irmLink).noquote()
                << "reconnect: the cable is back at" << path << "but does not open yet; retrying";
        }
        return;
    }
    m_watch->stop();
    m_waitingForCable = false;
    m_cable.path = path;
    const qint64 gapMs = m_lostFor.elapsed();
    qCWarning(irmLink).noquote() << "cable back at" << path << "after" << gapMs << "ms";
    emit reconnected(gapMs);
}

void MyDMM::sltCommunicationTimeout()
{
    if (m_actived) {
        m_closingForLoss = true;
        shutDown();
        m_closingForLoss = false;
    }
    qCWarning(irmLink) << "communicationTimeout";
    emit communicationTimeout();
}

QString MyDMM::getCurrUnit(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("nA");
    case 1:
        return QStringLiteral("uA");
    case 2:
        return QStringLiteral("mA");
    default:
        return QString();
    }
}

QString MyDMM::getResUnit(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("M\u03A9");
    case 1:
        return QStringLiteral("G\u03A9");
    case 2:
        return QStringLiteral("T\u03A9");
    default:
        return QString();
    }
}

int MyDMM::getPrecision(double x)
{
    int width = 0;
    int precision = 0;
    getDoubleParam(x, width, precision);
    return precision;
}

int MyDMM::getfieldWidth(double x)
{
    int width = 0;
    int precision = 0;
    getDoubleParam(x, width, precision);
    return width;
}

void MyDMM::getDoubleParam(double x, int &fieldWidth, int &precision)
{
    // Comparisons with NaN are false, so NaN falls through to the last case.
    if (x == 0.0) {
        fieldWidth = 3;
        precision = 0;
    } else if (x < 10.0) {
        fieldWidth = 4;
        precision = 2;
    } else if (x < 100.0) {
        fieldWidth = 4;
        precision = 1;
    } else {
        fieldWidth = 3;
        precision = 0;
    }
}

double MyDMM::getCutValue(double x, int precision)
{
    // A non-finite reading stays non-finite; the views show it as "-".
    if (!std::isfinite(x))
        return x;
    const double scale = std::pow(10.0, precision);
    const double product = x * scale;
    constexpr double int32Min = double(std::numeric_limits<qint32>::min());
    constexpr double int32Max = double(std::numeric_limits<qint32>::max());
    if (product >= int32Min && product <= int32Max)
        return double(qint32(product)) / scale;
    // Beyond the 32-bit range: truncate as a double instead of wrapping.
    return std::trunc(product) / scale;
}

bool MyDMM::getOneFrameData()
{
    const char *buf = m_rxBuffer.constData();
    const int size = m_rxBuffer.size();
    while (size - m_rxOffset >= 4) {
        const char *start = buf + m_rxOffset;
        const void *hit = std::memchr(start, uchar(HeaderByte0), size_t(size - m_rxOffset - 1));
        // Look for 0xAB followed by 0xCD.
        int pos = -1;
        while (hit) {
            const int p = int(static_cast<const char *>(hit) - buf);
            if (buf[p + 1] == HeaderByte1) {
                pos = p;
                break;
            }
            hit = std::memchr(buf + p + 1, uchar(HeaderByte0), size_t(size - p - 2));
        }
        if (pos < 0) {
            // No header in sight: keep only a trailing 0xAB, which may be the
            // first half of a header still on its way.
            const int keep = buf[size - 1] == HeaderByte0 ? size - 1 : size;
            if (keep > m_rxOffset)
                skipBytes();
            m_rxOffset = keep;
            return false;
        }
        if (pos > m_rxOffset)
            skipBytes();
        m_rxOffset = pos;
        if (size - m_rxOffset < 4)
            return false;
        const FrameReader r(m_rxBuffer);
        const int length = r.u16(m_rxOffset + 2);
        const int total = length + 4;
        if (length < MinLengthField || total > MaxFrameSize) {
            // Cannot be a frame: step over the false header and search on.
            skipBytes();
            m_rxOffset += 1;
            continue;
        }
        if (size - m_rxOffset < total)
            return false;
        const int sum =
            Utils::getCheckSum(const_cast<char *>(buf + m_rxOffset + 4), total - 6) & 0xFFFF;
        const int expected = r.u16(m_rxOffset + total - 2);
        if (sum != expected) {
            // Drop only the header: a real frame may start inside the span.
            ++m_checksumErrors;
            skipBytes();
            m_rxOffset += 1;
            continue;
        }
        m_frame = m_rxBuffer.mid(m_rxOffset, total);
        m_rxOffset += total;
        ++m_frames;
        m_inStep = true;
        return true;
    }
    return false;
}

QDateTime MyDMM::decodeTime()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms != m_stampMs) {
        m_stamp = QDateTime::currentDateTime();
        m_stampMs = ms;
    }
    return m_stamp;
}

void MyDMM::compactReceiveBuffer()
{
    if (m_rxOffset > 0) {
        m_rxBuffer.remove(0, m_rxOffset);
        m_rxOffset = 0;
    }
}

void MyDMM::skipBytes()
{
    if (m_inStep)
        ++m_resyncs;
    m_inStep = false;
}

void MyDMM::slotSerialDeviceRead(const uint8_t *data, uint len)
{
    ++m_reports;
    m_serialBytes += len;
    if (data && len > 0)
        m_rxBuffer.append(reinterpret_cast<const char *>(data), int(len));
    while (getOneFrameData()) {
        const int type = uchar(m_frame.at(4));
        if (type == FrameTypeLive) {
            decodeLiveData(m_frame);
        } else if (type == FrameTypeStored) {
            qCDebug(irmLink).noquote().nospace()
                << "Stored Data: " << m_frame.toHex(' ') << "--------------------------------";
            decodeStoreData(m_frame);
        }
    }
    compactReceiveBuffer();
}

void MyDMM::decodeLiveData(const QByteArray &frame)
{
    if (const FrameLayout *layout = checkedLayout(frame, &FrameLayouts::live, "decodeLiveData"))
        emit updateLiveData(layout->decode(FrameReader(frame), decodeTime()));
}

void MyDMM::decodeStoreData(const QByteArray &frame)
{
    if (const FrameLayout *layout = checkedLayout(frame, &FrameLayouts::stored, "decodeStoreData"))
        emit updateStoreData(layout->decode(FrameReader(frame), decodeTime()));
}
