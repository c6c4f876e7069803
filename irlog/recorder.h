#ifndef RECORDER_H
#define RECORDER_H

#include "readingwriter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSharedPointer>

#include <functional>
#include <memory>

class CaptureWriter;
class DMMData;
class ModelSet;
class MyDMM;
class QTimer;
class ReadingFields;
class VirtualMeterCable;
class VirtualTester;

// `irlog record` for the meter: opens a cable (or the virtual tester on a
// virtual cable) through the same link the window uses, writes every live
// and stored reading as it is decoded, and ends after a count, a duration,
// a termination signal, a lost cable or a failed write. With a capture file,
// the HID layer's report tap also writes every input report of the cable to
// it. Everything runs on the main thread; the link's reader thread only hands
// reports over (and feeds the capture).
class Recorder : public QObject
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
        int demoStoredAfter = 10; // live steps before the memory dump
        QString capture;          // pcap file of every input report; empty: none
    };

    Recorder(const Options &options, ReadingWriter *writer, QObject *parent = nullptr);
    ~Recorder() override;

    // Opens the cable and starts; false with a message on standard error.
    [[nodiscard]] bool start();
    // Ends the recording with `status` (the process exit status).
    void finish(int status);

    // Called with every reading after it is written (on the main thread).
    void setReadingTap(std::function<void(const Reading &)> tap) { m_tap = std::move(tap); }
    // The serial number of the cable opened ("DEMO" for the virtual tester);
    // empty when the cable reports none. Known once start() succeeded.
    QString cableSerial() const { return m_serial; }

signals:
    void finished(int status);

private:
    void onReading(const QSharedPointer<DMMData> &record, bool stored);
    void onLinkLost();
    void demoStep();
    QString choosePath();

    [[nodiscard]] bool startCapture(const QString &path);
    [[nodiscard]] bool stopCapture();

    Options m_options;
    std::shared_ptr<CaptureWriter> m_capture;
    ReadingWriter *m_writer;
    std::function<void(const Reading &)> m_tap;
    QString m_serial;
    ModelSet *m_models;
    std::unique_ptr<ReadingFields> m_fields;
    MyDMM *m_dmm;
    std::shared_ptr<VirtualMeterCable> m_cable;
    VirtualTester *m_tester = nullptr;
    QTimer *m_demoTimer = nullptr;
    QElapsedTimer m_clock;
    qint64 m_live = 0;
    qint64 m_stored = 0;
    int m_demoSteps = 0;
    bool m_done = false;
};

#endif // RECORDER_H
