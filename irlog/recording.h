#ifndef RECORDING_H
#define RECORDING_H

#include "linkcounts.h"
#include "readingfields.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

class CaptureWriter;
class Journal;
class ReadingWriter;
class StatusLine;

// What the recordings of both testers share: limits (count, duration), the
// writer, the ends (a limit, a termination, a lost cable, a failed write),
// the status line and the summary. A tester's recording opens its cable,
// decodes its reports and hands each reading to take().
//
// feedReport() is the entry point for reports that come from elsewhere (a
// capture being replayed, the doctor's reader): one input report exactly as
// the cable's hidraw node gives it, without a report ID. Without a writer a
// recording only counts.
//
// Everything runs on the main thread; a link's reader thread only hands
// reports over.
class Recording : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool demo = false;
        QString device;           // empty: the only cable plugged in
        qint64 count = 0;         // readings; 0 = no limit
        double duration = 0;      // seconds; 0 = no limit
        int demoIntervalMs = 100; // virtual tester's step
        int demoStoredAfter = 10; // live steps before the meter's memory dump
        int demoUnplugAfter = 0;  // steps before the virtual cable is pulled; 0 = never
        bool status = false;      // the one-line status on standard error
        QString capture;          // pcap file of every input report; empty: none
        bool journal = false;     // also into the session journal (the meter)
    };

    Recording(const Options &options, ReadingWriter *writer, QObject *parent = nullptr);
    ~Recording() override;

    // Opens the cable and starts; false with a message on standard error.
    [[nodiscard]] virtual bool start() = 0;
    // Decodes one input report of the tester's cable.
    virtual void feedReport(const QByteArray &report) = 0;
    // The link's counts so far, readings included.
    virtual LinkCounts counts() const = 0;

    // Ends the recording with `status` (the process exit status).
    void finish(int status);
    bool isFinished() const { return m_done; }

    // Called with every reading after it is written (on the main thread).
    void setReadingTap(std::function<void(const Reading &)> tap) { m_tap = std::move(tap); }
    // The session journal the readings also go to; null without one.
    virtual Journal *journal() const { return nullptr; }
    // The serial number of the cable opened ("DEMO" for the virtual tester);
    // empty when the cable reports none. Known once start() succeeded.
    QString cableSerial() const { return m_serial; }

    // "12 readings, 14 frames, 0 checksum errors, 0 resyncs, 9.9 readings/s, 1.2 s"
    static QString statusText(const LinkCounts &counts, double seconds);

signals:
    void finished(int status);

protected:
    // Starts the clock, the duration limit and the status line.
    void begin();
    // Writes one reading and ends at the count limit or a failed write.
    void take(const Reading &reading);
    // The cable went away: says so and ends with a failure.
    void lose(const QString &detail);
    // Closes the tester's link; called once by finish().
    virtual void stopLink() = 0;
    // With a capture file in the options, opens it and taps the HID layer's
    // reports of the cable at `path`; false with a message when it cannot be
    // written. Called before the cable is opened, so no report is missed.
    [[nodiscard]] bool startCapture(const QByteArray &path);
    void setCableSerial(const QString &serial) { m_serial = serial; }

    static void say(const QString &line);
    const Options &options() const { return m_options; }
    qint64 readingCount() const { return m_live + m_stored; }

private:
    // Removes the tap and closes the capture; false when writing it failed.
    [[nodiscard]] bool stopCapture();

    Options m_options;
    ReadingWriter *m_writer;
    std::shared_ptr<CaptureWriter> m_capture;
    std::function<void(const Reading &)> m_tap;
    QString m_serial;
    StatusLine *m_status = nullptr;
    QElapsedTimer m_clock;
    qint64 m_live = 0;
    qint64 m_stored = 0;
    bool m_done = false;
};

#endif // RECORDING_H
