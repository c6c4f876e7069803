#ifndef CAPTUREPLAYER_H
#define CAPTUREPLAYER_H

// Plays a capture into a program through its ordinary HID path: a virtual
// cable with the captured device's identifiers, attached to VirtualHidBus,
// whose input reports are the captured ones, arriving at the recorded pace
// (divided by `speed`) from the moment the program first opens the cable.
// Thread-safe like every virtual device.

#include "capturereader.h"
#include "virtualhiddevice.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class CapturePlayer : public VirtualHidDevice
{
public:
    // Reads the whole capture and attaches the cable; null with `error` set
    // when the capture holds nothing to play. A fault after some reports
    // still gives a player for them, with `error` describing the fault.
    static std::shared_ptr<CapturePlayer> plugIn(const QString &path, QString *error,
                                                 double speed = 1.0);

    CapturePlayer(const CaptureDevice &device, std::vector<CapturedReport> reports, double speed);

    TesterKind kind() const { return m_kind; }
    int64_t reportCount() const { return m_count; }
    // Time from the first to the last report at the playing speed.
    int64_t playingTimeUs() const { return m_playingUs; }

    bool handleOpen() override;

private:
    TesterKind m_kind;
    std::vector<CapturedReport> m_reports;
    double m_speed;
    int64_t m_count = 0;
    int64_t m_playingUs = 0;
    std::atomic<bool> m_started{false};
};

#endif // CAPTUREPLAYER_H
