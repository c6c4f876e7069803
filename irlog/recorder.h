#ifndef RECORDER_H
#define RECORDER_H

#include "readingwriter.h"

#include <QElapsedTimer>
#include <QObject>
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
// and stored reading as it is decoded, and ends after a count, a duration,
// a termination signal, a lost cable or a failed write; with the journal on,
// the readings also go to the session journal as one session. Everything
// runs on the main thread except the journal's writer; the link's reader
// thread only hands reports over.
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
        bool journal = false;     // also into the session journal
    };

    Recorder(const Options &options, ReadingWriter *writer, QObject *parent = nullptr);
    ~Recorder() override;

    // Opens the cable and starts; false with a message on standard error.
    [[nodiscard]] bool start();
    // Ends the recording with `status` (the process exit status).
    void finish(int status);

signals:
    void finished(int status);

private:
    void onReading(const QSharedPointer<DMMData> &record, bool stored);
    void onLinkLost();
    void demoStep();
    QString choosePath();
    [[nodiscard]] bool openJournal(const QString &path);

    Options m_options;
    ReadingWriter *m_writer;
    ModelSet *m_models;
    std::unique_ptr<ReadingFields> m_fields;
    std::unique_ptr<Journal> m_journal;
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
