#ifndef CABLEWATCH_H
#define CABLEWATCH_H

#include "hiddevinfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Watches for a cable that was lost to come back. Started with the
// description of the lost cable, it lists the HID interfaces with the cable's
// vendor and product identifiers every PollIntervalMs and emits returned()
// with the path of the same cable whenever a listing holds it. The same cable
// has the same identifiers, serial number and interface number; its path may
// differ, as the system names a replugged device anew. A cable that reports no
// serial number cannot be told from another of its kind, so it is taken only
// when it is the one serial-less cable of its kind in the listing.
//
// The watch keeps polling after returned() until stop(): the owner stops it
// once the cable has opened, and a cable that cannot be opened yet (its
// access rights not yet set after the plug-in) is offered again at the next
// poll. Lives and polls on the thread that owns it (the GUI thread); one poll
// is one enumeration of the HID devices with the cable's identifiers.
class CableWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 500;

    explicit CableWatch(QObject *parent = nullptr);

    void start(const HIDDevInfo &cable);
    void stop();
    bool isWatching() const { return m_timer.isActive(); }
    // The cable watched for, as it was described when it was last open.
    HIDDevInfo cable() const { return m_cable; }

    // Index in `listing` of the interface that is `cable`, or -1 when the
    // listing does not hold it (or holds several serial-less candidates).
    static int findSameCable(const QList<HIDDevInfo> &listing, const HIDDevInfo &cable);

signals:
    void returned(const QString &path);

private slots:
    void poll();

private:
    QTimer m_timer;
    HIDDevInfo m_cable;
    // Set once an ambiguous listing has been logged in this watch.
    bool m_ambiguityLogged = false;
};

#endif // CABLEWATCH_H
