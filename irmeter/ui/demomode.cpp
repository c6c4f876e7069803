/*
 * Runs a scripted demonstration of the window: a virtual tester cable named DEMO is plugged into
 * the virtual HID bus and opened like a real device. Once open, the tester streams one reading per
 * step, sends a stored dump a few seconds later, and then the window switches back to its first
 * tab. The cable stays attached until this object is destroyed.
 */
#include "demomode.h"

#include "irmeterlogging.h"
#include "templatewindow.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"
#include "virtualtester.h"

#include <QDebug>
#include <QTabWidget>
#include <QTimer>

#include <cstring>

namespace {
// One live reading every 400 ms: readable, and the plot fills in a minute.
constexpr int LiveStepMs = 400;
// Both delays count from start(), not from each other, so the return to the first tab comes five
// seconds after the dump.
constexpr int StoredDumpAfterMs = 4000;
constexpr int BackToLiveAfterMs = 9000;
} // namespace

// Scans every argument after the program name for an exact "--demo".
bool DemoMode::requested(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0)
            return true;
    }
    return false;
}

DemoMode::DemoMode(TemplateWindow *window) : QObject(window), m_window(window)
{
    m_cable = VirtualMeterCable::plugIn(QStringLiteral("DEMO"));
    m_tester = new VirtualTester(m_cable, this);
}

// The tester is stopped before its cable leaves the bus, so no report is sent to a detached path.
DemoMode::~DemoMode()
{
    m_tester->stop();
    if (m_cable)
        VirtualHidBus::instance().detach(m_cable->path());
}

void DemoMode::start()
{
    const QString path = QString::fromUtf8(m_cable->path());
    // When opening fails, no timer is armed, so the tester never streams.
    if (!m_window->openDevice(path)) {
        qCWarning(irmUi) << "demo: the virtual tester could not be opened";
        return;
    }
    m_tester->start(LiveStepMs);
    // With the tester as context, the dump is dropped if the tester is gone before the timer
    // fires.
    QTimer::singleShot(StoredDumpAfterMs, m_tester, &VirtualTester::sendStoredDump);
    QTimer::singleShot(BackToLiveAfterMs, m_window, [this] {
        if (auto *pages = m_window->findChild<QTabWidget *>(QStringLiteral("tabWgTV")))
            pages->setCurrentIndex(0);
    });
}
