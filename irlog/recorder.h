#ifndef RECORDER_H
#define RECORDER_H

#include "recording.h"

#include <QSharedPointer>

#include <memory>

class DMMData;
class Journal;
class ModelSet;
class MyDMM;
class QTimer;
class ReadingFields;
class VirtualMeterCable;
class VirtualTester;

// `irlog record` for the meter: opens a cable (or the virtual tester on a
// virtual cable) through the same link the window uses, writes every live
// and stored reading as it is decoded; with the journal on, the readings also
// go to the session journal as one session, whose writer has its own thread. Everything runs on the
// main thread; the link's reader thread only hands reports over.
class Recorder : public Recording
{
    Q_OBJECT
public:
    Recorder(const Options &options, ReadingWriter *writer, QObject *parent = nullptr);
    ~Recorder() override;

    [[nodiscard]] bool start() override;
    // A meter report: byte 0 counts the serial bytes that follow it.
    void feedReport(const QByteArray &report) override;
    LinkCounts counts() const override;
    Journal *journal() const override { return m_journal.get(); }

protected:
    void stopLink() override;

private:
    void onReading(const QSharedPointer<DMMData> &record, bool stored);
    void demoStep();
    QString choosePath();
    [[nodiscard]] bool openJournal(const QString &path);

    ModelSet *m_models;
    std::unique_ptr<ReadingFields> m_fields;
    std::unique_ptr<Journal> m_journal;
    MyDMM *m_dmm;
    std::shared_ptr<VirtualMeterCable> m_cable;
    VirtualTester *m_tester = nullptr;
    QTimer *m_demoTimer = nullptr;
    int m_demoSteps = 0;
};

#endif // RECORDER_H
