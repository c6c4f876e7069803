/*
 * Plays a recorded capture back as a virtual HID cable. plugIn reads every report of the capture
 * into memory, takes the vendor and product ids from the tester cable of the capture's kind where
 * there is one, and attaches the player to VirtualHidBus. The constructor keeps the report count
 * and the playing time. The first handleOpen schedules each report at its offset from the first
 * one, then frees the list, so later opens schedule nothing.
 */
#include "captureplayer.h"

#include "replayclock.h"
#include "virtualhidbus.h"

#include <algorithm>
#include <chrono>

namespace {

// Uses the tester cable's product name when its table entry has a non-empty one, and otherwise a
// generic name built from the kind.
QString productOf(const CaptureDevice &device)
{
    const TesterCable *cable = testerCable(device.kind);
    if (cable && cable->product[0])
        return QString::fromLatin1(cable->product);
    return QStringLiteral("Captured %1 cable").arg(testerKindName(device.kind));
}

} // namespace

// error is written on every path, so it must not be null. After the reports are read it takes the
// reader's error string, which describes a fault that cut reading short.
std::shared_ptr<CapturePlayer> CapturePlayer::plugIn(const QString &path, QString *error,
                                                     double speed)
{
    CaptureReader reader;
    if (!reader.open(path)) {
        *error = reader.errorString();
        return nullptr;
    }
    std::vector<CapturedReport> reports;
    reports.reserve(size_t(reader.reportCount()));
    CapturedReport report;
    while (reader.next(report))
        reports.push_back(report);
    *error = reader.errorString();
    CaptureDevice device = reader.device();
    // A capture without descriptors still plays as the cable its reports fit.
    if (const TesterCable *cable = testerCable(device.kind)) {
        device.vendorId = cable->vendorId;
        device.productId = cable->productId;
    }
    auto player = std::make_shared<CapturePlayer>(device, std::move(reports), speed);
    VirtualHidBus::instance().attach(player);
    return player;
}

// A speed of zero or less plays at 1.0. The playing time stays 0 unless there are at least two
// reports.
CapturePlayer::CapturePlayer(const CaptureDevice &device, std::vector<CapturedReport> reports,
                             double speed)
    : VirtualHidDevice(device.vendorId, device.productId, productOf(device),
                       QStringLiteral("Capture")),
      m_kind(device.kind), m_reports(std::move(reports)), m_speed(speed > 0 ? speed : 1.0)
{
    m_count = int64_t(m_reports.size());
    if (m_count > 1)
        m_playingUs =
            ReplayClock::offsetUs(m_reports.back().timeUs, m_reports.front().timeUs, m_speed);
}

bool CapturePlayer::handleOpen()
{
    if (!VirtualHidDevice::handleOpen())
        return false;
    // The first open starts the clock; the reports are played once.
    if (m_started.exchange(true) || m_reports.empty())
        return true;
    const Clock::time_point start = Clock::now();
    const int64_t first = m_reports.front().timeUs;
    int64_t offset = 0;
    for (const CapturedReport &report : m_reports) {
        // A capture's clock may step back; the order of the reports still holds.
        offset = std::max(offset, ReplayClock::offsetUs(report.timeUs, first, m_speed));
        pushInputReportAt(report.data, start + std::chrono::microseconds(offset));
    }
    // The scheduled pushes now hold the data, so the list is released; m_count still reports how
    // many there were.
    m_reports.clear();
    m_reports.shrink_to_fit();
    return true;
}
