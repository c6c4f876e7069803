/*
 * Polls the HID listing on a timer for a lost cable and emits returned() with its path whenever
 * SameCable::find picks it out. start() stores the cable and rearms the one-time ambiguity
 * warning; stop() only halts the timer, so the stored cable stays readable.
 */
#include "cablewatch.h"

#include "hiddevice.h"
#include "irmeterlogging.h"
#include "samecable.h"

#include <QDebug>

namespace {
// Compares identifiers and interface number only; serial number and path are left out.
bool sameKind(const HIDDevInfo &a, const HIDDevInfo &b)
{
    return a.vendorId == b.vendorId && a.productId == b.productId &&
           a.interfaceNumber == b.interfaceNumber;
}
} // namespace

CableWatch::CableWatch(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(PollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CableWatch::poll);
}

void CableWatch::start(const HIDDevInfo &cable)
{
    m_cable = cable;
    m_ambiguityLogged = false;
    m_timer.start();
}

void CableWatch::stop()
{
    m_timer.stop();
}

int CableWatch::findSameCable(const QList<HIDDevInfo> &listing, const HIDDevInfo &cable)
{
    return SameCable::find(listing, cable, sameKind);
}

void CableWatch::poll()
{
    const QList<HIDDevInfo> listing = HIDDevice::enumerate(m_cable.vendorId, m_cable.productId);
    const int index = findSameCable(listing, m_cable);
    if (index >= 0) {
        emit returned(listing.at(index).path);
        return;
    }
    // Warns once per watch: a serial-less lost cable with, say, two serial-less alike interfaces
    // listed gives alike = 2.
    if (m_cable.serialNumber.isEmpty() && !m_ambiguityLogged) {
        int alike = 0;
        for (const HIDDevInfo &info : listing)
            alike += sameKind(info, m_cable) && info.serialNumber.isEmpty();
        if (alike > 1) {
            m_ambiguityLogged = true;
            qCWarning(irmLink) << "reconnect:" << alike
                               << "cables without a serial number are attached; none is taken "
                                  "for the lost one until only one remains";
        }
    }
}
