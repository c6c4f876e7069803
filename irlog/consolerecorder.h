#ifndef CONSOLERECORDER_H
#define CONSOLERECORDER_H

#include "consoleframeassembler.h"
#include "consoleframedecoder.h"
#include "lcdstate.h"
#include "recording.h"

#include <memory>

class HidReportReader;
class VirtualConsoleCable;
class VirtualConsoleTester;

// `irlog record --tester console`: opens the console tester's "USB to
// Serial" cable (or the virtual console tester on a virtual cable), sets its
// serial line as irconsole does, assembles the reports into display frames
// and decodes them with the console program's own decoder. Every frame that
// shows a reading (a lit main digit) is written, as irconsole's table records
// it: value, unit, function and remark. Runs on the main thread; the cable's
// reader thread only hands reports over.
class ConsoleRecorder : public Recording
{
    Q_OBJECT
public:
    ConsoleRecorder(const Options &options, ReadingWriter *writer, QObject *parent = nullptr);
    ~ConsoleRecorder() override;

    [[nodiscard]] bool start() override;
    // A console report: the low four bits of byte 0 count the serial bytes.
    void feedReport(const QByteArray &report) override;
    LinkCounts counts() const override;

    // The typed fields of a console reading: the columns of its files.
    static QList<ReadingField> allFields();
    // The reading of a decoded display, stamped with `time`.
    static Reading reading(const ConsoleReading &shown, const QDateTime &time);
    // The feature report that sets the cable's serial line: 2400 bit/s, 8N1.
    static QByteArray lineSettings();

protected:
    void stopLink() override;

private:
    QByteArray choosePath();
    void demoStep();

    ConsoleFrameAssembler m_assembler;
    ConsoleFrameDecoder m_decoder;
    LcdState m_display;
    QString m_function;
    HidReportReader *m_reader;
    std::shared_ptr<VirtualConsoleCable> m_cable;
    VirtualConsoleTester *m_tester = nullptr;
    class QTimer *m_unplugTimer = nullptr;
};

#endif // CONSOLERECORDER_H
