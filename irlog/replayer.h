#ifndef REPLAYER_H
#define REPLAYER_H

#include "capturereader.h"
#include "reportdecoder.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class ReadingWriter;

// `irlog replay`: decodes a capture's tester reports as if the cable were
// attached and writes the readings. As fast as possible by default, in
// batches so that Ctrl-C and the progress line keep working; with a speed,
// each report is decoded at its recorded time divided by the speed. A
// damaged capture is decoded up to the fault, which then ends the replay
// with an error. Runs on the main thread.
class Replayer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString capture;
        double speed = 0;      // 0: as fast as possible; 1: recorded speed
        bool progress = false; // a progress line on standard error
    };

    Replayer(const Options &options, ReadingWriter *writer, QObject *parent = nullptr);
    ~Replayer() override;

    // Opens the capture and picks the decoder; false with a message on
    // standard error. Nothing is decoded before the event loop runs.
    [[nodiscard]] bool start();
    void finish(int status);

signals:
    void finished(int status);

private:
    void step();
    void showProgress(bool force);

    Options m_options;
    ReadingWriter *m_writer;
    CaptureReader m_reader;
    std::unique_ptr<ReportDecoder> m_decoder;
    CapturedReport m_report; // read, not yet fed
    bool m_haveReport = false;
    qint64 m_fed = 0;
    QElapsedTimer m_clock; // since the first report was fed
    QElapsedTimer m_progressClock;
    bool m_done = false;
};

#endif // REPLAYER_H
