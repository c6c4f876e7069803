#ifndef TESTREPORTWRITER_H
#define TESTREPORTWRITER_H

#include "assetinfo.h"
#include "insulationtest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

// Writes insulation tests as a PDF test report: one A4 page per test with the
// asset and instrument, the readings at 15 s, 30 s, 1 min and 10 min, the
// results, the assessment with the rule that gave it, and the resistance
// against time on a logarithmic axis. Everything is drawn as vectors (Qt's
// PDF writer; the plot through QCustomPlot's painter output).
//
// Runs on the GUI thread and needs a QApplication, because the plot is a
// QCustomPlot widget (never shown). The file is written through a QSaveFile:
// a failed write leaves an earlier file of that name untouched.
class TestReportWriter
{
    Q_DECLARE_TR_FUNCTIONS(TestReport)
public:
    [[nodiscard]] bool write(const QString &fileName, const QList<InsulationTest> &tests,
                             const AssetInfo &asset, const InstrumentInfo &instrument);
    // Why the last write() failed.
    QString errorString() const { return m_error; }
    // The time printed on the pages; the current time when not set.
    void setPrintedAt(const QDateTime &when) { m_printedAt = when; }

private:
    QString m_error;
    QDateTime m_printedAt;
};

#endif // TESTREPORTWRITER_H
