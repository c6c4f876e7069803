#ifndef HIDDEVICEP_H
#define HIDDEVICEP_H

#include "command.h"
#include "commandctrl.h"
#include "hiddevinfo.h"
#include "pump.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QWaitCondition>

#include <atomic>

class HidHandle;

// The transport's worker. It lives in the reader thread, holds the open device
// handle and runs the read loop doRead(), which unpacks the serial bytes of
// each 64-byte input report (byte 0 counts the bytes that follow) and emits
// them. Commands issued by the transport's controller arrive in the main
// thread (nextCommand) and are written by the read loop between two reads, so
// the handle is only ever used from the reader thread and never after it has
// been closed. A read cannot be interrupted, so the loop reads in short slices
// and wakes from its pause between reads as soon as a write is queued: a write
// reaches the device within one slice also on a silent cable. Each issued
// attempt is written at most once; an attempt the controller has already
// given up on (a newer one has come) is dropped unwritten, and the completion
// of a written command is reported for that command only (responseTo).
//
// The serial bytes of the reports read are collected in a batch that the
// main thread takes with takeReports(). The first report of a batch wakes the
// main thread, the others join it, so however fast reports come at most one
// wake-up waits for the main thread. The wake-up is a write to an event file
// descriptor (wakeFd) that the main thread watches: posting a Qt event would
// take locks of the main thread's event loop, and a busy main thread that
// the scheduler preempts while holding one would stall the reader for tens of
// milliseconds. Where no such descriptor exists, reportsReady() is emitted.
class HIDDeviceP : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReportSize = 64;
    // One timed read: also the longest a queued write waits for the loop.
    static constexpr int ReadTimeoutMs = 20;
    static constexpr int IdleSleepMs = 10;
    // Consecutive failed reads after which the device counts as gone.
    static constexpr int LostAfterErrors = 10;
    // Scheduling the read loop asks for where allowed: round-robin real-time
    // at this priority (the lowest), else this nice value.
    static constexpr int ReaderRealTimePriority = 1;
    static constexpr int ReaderNice = -10;

    explicit HIDDeviceP(QObject *parent = nullptr);
    ~HIDDeviceP() override;

    bool open(const QString &path);
    bool open(ushort vendorId, ushort productId);
    // Stops the controller and ends the read loop; the loop closes the handle.
    void close();

    static QList<HIDDevInfo> enumerate(ushort vendorId, ushort productId);

    // Queues a command for writing to the device (thread-safe).
    void addCommand(QSharedPointer<Command> cmd, Pump::PoolMode mode);
    CommandCtrl *commandCtrl() const { return controller; }

    bool isOpened() const { return opened; }
    bool isReading() const { return reading; }
    // True after the read loop gave the device up, until the next open() or
    // until close() has ended the session.
    bool hasLostDevice() const { return lost; }
    // Forgets a loss: called once the reader thread has ended, so a loss found
    // while the session was being closed is not reported after it.
    void clearLost() { lost = false; }

    // Closes a handle the read loop never got to close (the loop did not run
    // before close()). Only call while the reader thread is not running.
    void releaseHandle();

    // The reports collected since the last call, in reading order, each as
    // one byte holding the count n followed by its n serial bytes; the next
    // report read starts a new batch (thread-safe).
    QByteArray takeReports();
    // Whether a batch waits for takeReports() (thread-safe).
    bool hasReports() const;
    // The descriptor that becomes readable when a batch waits, or -1 when
    // reportsReady() announces batches instead.
    int wakeFd() const { return batchWakeFd; }
    // Resets wakeFd() before the waiting batch is taken (main thread).
    void acknowledgeWake();

signals:
    // The serial bytes of one report, emitted in the reader thread. data
    // points into a copy that is valid while the signal is being emitted;
    // receivers in other threads take the batch (reportsReady).
    void readyRead(unsigned char *data, uint length);
    // A new batch of reports waits for takeReports() (only without wakeFd()).
    void reportsReady();
    // Reads kept failing: the device is gone. The read loop has ended and closed the handle.
    void deviceLost();
    // The transport's controller gave up on a command (its attempts ran out):
    // nothing more is written in this session. Emitted in the main thread.
    void writeTimeout();

public slots:
    void doRead();

private slots:
    void communicationTimeout();
    void nextCommand(QSharedPointer<Command> cmd);

private:
    bool finishOpen(HidHandle *handle);
    void writePending();
    void writeCommand(const QSharedPointer<Command> &cmd);
    // Emits the serial bytes of the report just read; returns its count byte.
    int deliverReport(int readLength);
    // Reports a command that needs no answer as answered; false when the
    // controller no longer awaited it.
    [[nodiscard]] bool answerIfNoResponse(const QSharedPointer<Command> &cmd);

    HidHandle *device = nullptr;
    CommandCtrl *controller = nullptr;
    std::atomic<bool> opened{false};
    std::atomic<bool> reading{false};
    unsigned char reportBuffer[ReportSize] = {};

    std::atomic<bool> lost{false};
    QMutex writeMutex;          // guards pendingWrite and acceptWrites
    QWaitCondition writeQueued; // wakes the read loop's pause between reads
    // The attempt still to be written; a newer attempt replaces it.
    QSharedPointer<Command> pendingWrite;
    bool acceptWrites = false;

    mutable QMutex batchMutex; // guards batch and batchPosted
    QByteArray batch;
    bool batchPosted = false;
    int batchWakeFd = -1;
};

#endif // HIDDEVICEP_H
