#ifndef MYDMM_H
#define MYDMM_H

#include "command.h"
#include "dmmdata.h"
#include "hiddevinfo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <cstdint>

class CableWatch;
class CommandCtrl;
class HIDDevice;

// The application's connection to one tester. It owns the HID transport and a
// command controller, opens and closes the link, assembles the transport's
// byte stream into checked frames and decodes live and stored readings into
// records. The unit and number operations are static and read no state.
//
// A cable that is lost (its reads keep failing) ends the link with
// communicationTimeout(), unless reconnecting is switched on: the link then
// stays active, closes only the transport, emits linkLost() and waits for the
// same cable (see CableWatch) to return; once it has reopened it, the link
// emits reconnected() with the length of the gap and readings flow on. The
// wait emits neither closed() nor opened(): those mark the start and end of
// the session. close() ends a wait like an open link. Everything runs on the
// GUI thread.
class MyDMM : public QObject
{
    Q_OBJECT
public:
    explicit MyDMM(QObject *parent = nullptr);
    ~MyDMM() override;

    // Frames longer than this cannot come from the tester; a length field
    // above it marks a false header.
    static constexpr int MaxFrameSize = 1024;

    // Opens the cable at `path`; false when already open or when the cable or
    // the controller cannot be started.
    bool open(const QString &path);
    void close();
    bool actived() const { return m_actived; }
    void setActived(bool actived) { m_actived = actived; }
    void setPause(bool pause);

    // Wait for a lost cable to return instead of ending the link. Switching
    // it off while waiting ends the link as a loss without it would have.
    void setReconnect(bool on);
    bool reconnect() const { return m_reconnect; }
    // The cable is lost and the link waits for it (the link stays active).
    bool isWaitingForCable() const { return m_waitingForCable; }
    // True while closed() is emitted for a lost cable, so a receiver can
    // tell a loss from a Stop before communicationTimeout() follows.
    bool isClosingForLoss() const { return m_closingForLoss; }

    HIDDevice *transport() const { return m_transport; }
    CommandCtrl *controller() const { return m_controller; }
    QSharedPointer<Command> currentCommand() const { return m_currentCommand; }

    bool getOneFrameData();
    // Received bytes not yet assembled into a frame.
    int pendingBytes() const { return m_rxBuffer.size() - m_rxOffset; }
    QByteArray frame() const { return m_frame; }

    // What the link has seen since it was made: input reports and their
    // serial bytes, frames whose checksum held, frames whose checksum failed,
    // and the times the assembler lost its place and skipped bytes to find
    // the next header. Plain counters, read on the link's thread.
    qint64 reportCount() const { return m_reports; }
    qint64 serialByteCount() const { return m_serialBytes; }
    qint64 frameCount() const { return m_frames; }
    qint64 checksumErrorCount() const { return m_checksumErrors; }
    qint64 resyncCount() const { return m_resyncs; }

    void decodeLiveData(const QByteArray &frame);
    void decodeStoreData(const QByteArray &frame);

    static QString getCurrUnit(int code);
    static QString getResUnit(int code);
    static int getPrecision(double x);
    static int getfieldWidth(double x);
    static void getDoubleParam(double x, int &fieldWidth, int &precision);
    static double getCutValue(double x, int precision);

signals:
    void updateLiveData(QSharedPointer<DMMData> data);
    void updateStoreData(QSharedPointer<DMMData> data);
    void communicationTimeout();
    void opened();
    void closed();
    // The cable was lost and the link now waits for it to return.
    void linkLost();
    // The lost cable is open again; gapMs is the time it was away.
    void reconnected(qint64 gapMs);

public slots:
    void nextCommand(QSharedPointer<Command> command);
    void sltCommunicationTimeout();
    void slotSerialDeviceRead(const uint8_t *data, uint len);

private slots:
    void slotDeviceLost();
    void slotCableReturned(const QString &path);

private:
    void compactReceiveBuffer();
    void skipBytes();
    void shutDown();
    // The description of the cable at `path` as the system lists it, kept
    // while it is open so that the cable can be recognised when it returns.
    void rememberCable(const QString &path);
    QDateTime decodeTime();

    CommandCtrl *m_controller = nullptr;
    QSharedPointer<Command> m_currentCommand;
    bool m_actived = false;
    HIDDevice *m_transport = nullptr;

    bool m_reconnect = false;
    bool m_waitingForCable = false;
    bool m_closingForLoss = false;
    // Set while the link itself closes or reopens the transport during a
    // wait: the transport's closed() and opened() are not the session's.
    bool m_switchingCable = false;
    // True when m_cable describes the open cable (found in the listing).
    bool m_cableKnown = false;
    HIDDevInfo m_cable;
    CableWatch *m_watch = nullptr;
    QElapsedTimer m_lostFor;
    // A failed reopen of the returned cable has been logged in this wait.
    bool m_reopenFailureLogged = false;

    QByteArray m_frame;
    QByteArray m_rxBuffer;
    // Start of the unassembled bytes in m_rxBuffer; consumed bytes are
    // removed once per delivery, not once per frame.
    int m_rxOffset = 0;
    // Local time of the last record, reused for records decoded within the
    // same millisecond: the local time conversion costs far more than a frame.
    qint64 m_stampMs = -1;
    QDateTime m_stamp;

    qint64 m_reports = 0;
    qint64 m_serialBytes = 0;
    qint64 m_frames = 0;
    qint64 m_checksumErrors = 0;
    qint64 m_resyncs = 0;
    // False from the first skipped byte until the next good frame: a run of
    // skipped bytes is one resynchronisation, however long it is.
    bool m_inStep = true;
};

#endif // MYDMM_H
