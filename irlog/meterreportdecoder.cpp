#include "meterreportdecoder.h"

#include "dmmdata.h"
#include "modelset.h"
#include "mydmm.h"
#include "readingfields.h"
#include "readingwriter.h"

#include <QDateTime>
#include <QObject>

#include <algorithm>

namespace {
// A report is a count byte and at most 63 serial bytes.
constexpr int ReportSize = 64;
} // namespace

MeterReportDecoder::MeterReportDecoder(ReadingWriter *writer)
    : m_writer(writer), m_models(new ModelSet), m_fields(new ReadingFields(m_models.get())),
      m_dmm(new MyDMM(nullptr))
{
    QObject::connect(m_dmm.get(), &MyDMM::updateLiveData,
                     [this](QSharedPointer<DMMData> record) { onRecord(record, false); });
    QObject::connect(m_dmm.get(), &MyDMM::updateStoreData,
                     [this](QSharedPointer<DMMData> record) { onRecord(record, true); });
}

MeterReportDecoder::~MeterReportDecoder() = default;

bool MeterReportDecoder::feed(const CapturedReport &report)
{
    if (report.data.isEmpty())
        return !m_failed;
    // As the transport does: byte 0 counts the serial bytes, and only bytes
    // the report really holds are taken, whatever the count says.
    const auto *bytes = reinterpret_cast<const uint8_t *>(report.data.constData());
    const int held = std::min(report.data.size(), ReportSize) - 1;
    const int length = std::min(int(bytes[0]), held);
    m_timeUs = report.timeUs;
    m_dmm->slotSerialDeviceRead(bytes + 1, uint(length));
    return !m_failed;
}

void MeterReportDecoder::onRecord(const QSharedPointer<DMMData> &record, bool stored)
{
    if (m_failed || !record)
        return;
    // The reading happened when its last report was captured, not now.
    record->dateTime = QDateTime::fromMSecsSinceEpoch(m_timeUs / 1000);
    if (m_sink)
        m_sink(*record, stored);
    if (m_writer && !m_writer->write(m_fields->read(record, stored))) {
        m_failed = true;
        m_error = m_writer->errorString();
        return;
    }
    ++(stored ? m_stored : m_live);
}
