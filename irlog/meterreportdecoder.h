#ifndef METERREPORTDECODER_H
#define METERREPORTDECODER_H

#include "reportdecoder.h"

#include <QSharedPointer>

#include <memory>

class DMMData;
class ModelSet;
class MyDMM;
class ReadingFields;

// The meter's reports through the same link the window uses (MyDMM, never
// opened): each report's serial bytes, as the transport unpacks them, go to
// the link's frame assembly, and each decoded record becomes a reading with
// the report's time. Runs on the main thread.
class MeterReportDecoder : public ReportDecoder
{
public:
    explicit MeterReportDecoder(ReadingWriter *writer);
    ~MeterReportDecoder() override;

    [[nodiscard]] bool feed(const CapturedReport &report) override;
    qint64 liveReadings() const override { return m_live; }
    qint64 storedReadings() const override { return m_stored; }
    QString errorString() const override { return m_error; }

private:
    void onRecord(const QSharedPointer<DMMData> &record, bool stored);

    ReadingWriter *m_writer;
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
