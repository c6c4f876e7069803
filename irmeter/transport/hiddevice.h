#ifndef HIDDEVICE_H
#define HIDDEVICE_H

#include "command.h"
#include "hiddevinfo.h"
#include "pump.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>

class QSocketNotifier;
class QThread;
class HIDDeviceP;

// The HID transport as the main thread sees it: it owns the reader thread and
// the worker HIDDeviceP that runs there, and emits opened(), closed(),
// readyRead(), deviceLost() and communicationTimeout() in its own thread.
// Neither failure signal is emitted for a session once close() has returned.
// The reports the reader thread collected reach the main thread in batches;
// readyRead() is still emitted once per report, in the order the reports were
// read, also when a receiver runs a nested event loop. A report after a quiet
// spell wakes the main thread at once. While reports keep coming, the main
// thread takes them every StreamBatchMs instead, so that a stream of a
// thousand reports a second costs it a few hundred passes of its event loop
// rather than one per report; the reader thread and the kernel's queue do not
// wait for it.
class HIDDevice : public QObject
{
    Q_OBJECT
public:
    explicit HIDDevice(QObject *parent = nullptr);
    ~HIDDevice() override;

    static QList<HIDDevInfo> enumerate(ushort vendorId, ushort productId);

    bool open(const QString &path);
    bool open(ushort vendorId, ushort productId);
    // Ends the read loop, waits for the reader thread and emits closed(),
    // also when nothing was open.
    void close();
    // True from a successful open() until close() or the loss of the device.
    bool isOpen() const;

    // Queues a command; the read loop writes it to the device while it runs.
    // A command that needs no answer is completed once it has been written.
    void addCommand(QSharedPointer<Command> cmd, Pump::PoolMode mode = Pump::Once);

    // How long a report of a stream may wait for the main thread.
    static constexpr int StreamBatchMs = 4;

signals:
    void startRead();
    void opened();
    void closed();
    // The serial bytes of one report, in report order. data is valid while the
    // signal is being emitted; a receiver that keeps the bytes copies them.
    void readyRead(unsigned char *data, uint length);
    // The same bytes as an independent copy, safe to queue to other threads.
    void readyReadBytes(const QByteArray &data);
    // The device stopped answering reads (unplugged); the link should close.
    void deviceLost();
    // The transport's command controller gave up on a command: nothing more
    // is written until the transport is closed and opened again; the link
    // should close.
    void communicationTimeout();

private slots:
    void slotReportsReady();
    void slotDeviceLost();
    void slotWriteTimeout();

private:
    bool started();
    // Takes the batch that woke us and emits it; false when none was waiting.
    bool deliverWaiting();
    void streamTick();

    QThread *thread;
    HIDDeviceP *worker;
    QSocketNotifier *m_wake = nullptr;
    // While it runs, the wake descriptor is not watched: reports are taken
    // on its ticks until one finds none.
    QTimer m_streamTimer;
    // Taken reports not yet emitted: a receiver's nested event loop may take
    // the next batch, which then queues up behind the rest of this one.
    QByteArray m_undelivered;
    int m_deliveredTo = 0;
};

#endif // HIDDEVICE_H
