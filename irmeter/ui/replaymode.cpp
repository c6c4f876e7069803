/*
 * Plays a recorded capture into the window through a virtual cable on the HID bus. load() plugs
 * the capture in and keeps it only if it is a meter capture. start() then opens the cable's path
 * in the window. The destructor detaches the cable, and the object is a child of the window, so it
 * is destroyed along with the window.
 */
#include "replaymode.h"

#include "captureplayer.h"
#include "irmeterlogging.h"
#include "templatewindow.h"
#include "virtualhidbus.h"

#include <QCoreApplication>
#include <QDebug>

ReplayMode::ReplayMode(TemplateWindow *window) : QObject(window), m_window(window) {}

ReplayMode::~ReplayMode()
{
    if (m_player)
        VirtualHidBus::instance().detach(m_player->path());
}

bool ReplayMode::load(const QString &path, QString *error)
{
    QString fault;
    m_player = CapturePlayer::plugIn(path, &fault);
    // A capture of another tester kind is detached again at once, so the bus never keeps a cable
    // that nothing here plays.
    if (m_player && m_player->kind() != TesterKind::Meter) {
        VirtualHidBus::instance().detach(m_player->path());
        m_player.reset();
        fault = QCoreApplication::translate("TemplateWindow",
                                            "%1: the capture holds no readings of this tester.")
                    .arg(path);
    }
    // fault is filled by plugIn() or by the kind check above, so error always gets the reason.
    if (!m_player) {
        *error = fault;
        return false;
    }
    // A damaged capture still plays up to its fault.
    if (!fault.isEmpty())
        qCWarning(irmUi) << "replay:" << fault;
    return true;
}

void ReplayMode::start()
{
    if (!m_player)
        return;
    if (!m_window->openDevice(QString::fromUtf8(m_player->path())))
        qCWarning(irmUi) << "replay: the capture's cable could not be opened";
}
