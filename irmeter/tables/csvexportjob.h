#ifndef CSVEXPORTJOB_H
#define CSVEXPORTJOB_H

#include "dmmdata.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

#include <atomic>

class QAbstractTableModel;

// Writes a table as CSV (the format of Utils::exportToCSV) from a snapshot of
// its records, so that the writing can run on a worker thread while the
// window keeps appending to its own model.
//
// Threads: construct and read the progress on any thread; run() runs on one
// worker thread and builds its own model of the table's mode there; cancel()
// may be called from any thread. The file is written through a QSaveFile: it
// appears complete or not at all, and a cancelled or failed write leaves a
// file of the same name as it was.
class CsvExportJob
{
public:
    enum class Result { Written, Failed, Cancelled };

    // `stored` picks the stored model of `mode`, else the live one.
    CsvExportJob(int mode, bool stored, QList<QSharedPointer<DMMData>> records, QString fileName);

    [[nodiscard]] Result run();
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }
    int rowsWritten() const { return m_rowsWritten; }
    int rowCount() const { return m_records.size(); }

    // One CSV line of the model, without its line end: the header texts, and
    // the display texts of one row, joined by "," without quoting.
    static QString headerLine(const QAbstractTableModel &model);
    static QString rowLine(const QAbstractTableModel &model, int row);

private:
    const int m_mode;
    const bool m_stored;
    QList<QSharedPointer<DMMData>> m_records;
    const QString m_fileName;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_rowsWritten{0};
};

#endif // CSVEXPORTJOB_H
