#ifndef METERREPORTDECODER_H
#define METERREPORTDECODER_H

#include "reportdecoder.h"

#include <QSharedPointer>

#include <functional>
#include <memory>

class DMMData;
class ModelSet;
class MyDMM;
class ReadingFields;

// The meter's reports through the same link the window uses (MyDMM, never
// opened): each report's serial bytes, as the transport unpacks them, go to
// the link's frame assembly, and each decoded record becomes a reading with
// the report's time. Without a writer, the records only go to the record
// sink (the test report takes them so). Runs on the main thread.
class MeterReportDecoder : public ReportDecoder
{
public:
    using RecordSink = std::function<void(const DMMData &record, bool stored)>;

    explicit MeterReportDecoder(ReadingWriter *writer);
    ~MeterReportDecoder() override;

    [[nodiscard]] bool feed(const CapturedReport &report) override;
    qint64 liveReadings() const override { return m_live; }
    qint64 storedReadings() const override { return m_stored; }
    QString errorString() const override { return m_error; }
    // Also hands every decoded record, stamped with its report's time, to `sink`.
    void setRecordSink(RecordSink sink) { m_sink = std::move(sink); }

private:
    void onRecord(const QSharedPointer<DMMData> &record, bool stored);

    ReadingWriter *m_writer;
    RecordSink m_sink;
    std::unique_ptr<ModelSet> m_models;
    std::unique_ptr<ReadingFields> m_fields;
    std::unique_ptr<MyDMM> m_dmm;
    qint64 m_timeUs = 0;
    qint64 m_live = 0;
    qint64 m_stored = 0;
    bool m_failed = false;
    QString m_error;
};

#endif // METERREPORTDECODER_H
