/*
 * Runs one CSV export on the calling thread. It rebuilds the table's model from the record
 * snapshot, then writes the header and every row into a QSaveFile. The file is committed only when
 * the loop reaches the end without a cancel and the stream reports no error. Progress and the
 * cancel flag are atomics shared with other threads, and the loop looks at them once per block of
 * rows.
 */
#include "csvexportjob.h"

#include "irmeterlogging.h"
#include "modelset.h"

#include <QAbstractTableModel>
#include <QDebug>
#include <QSaveFile>
#include <QTextStream>

namespace {
// Rows written between two looks at the cancel flag.
constexpr int CancelCheckRows = 1024;
} // namespace

CsvExportJob::CsvExportJob(int mode, bool stored, QList<QSharedPointer<DMMData>> records,
                           QString fileName)
    : m_mode(mode), m_stored(stored), m_records(std::move(records)), m_fileName(std::move(fileName))
{}

QString CsvExportJob::headerLine(const QAbstractTableModel &model)
{
    // Yields an empty string for a model without columns.
    QString line;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (c > 0)
            line += QLatin1Char(',');
        line += model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return line;
}

QString CsvExportJob::rowLine(const QAbstractTableModel &model, int row)
{
    QString line;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (c > 0)
            line += QLatin1Char(',');
        line += model.data(model.index(row, c), Qt::DisplayRole).toString();
    }
    return line;
}

CsvExportJob::Result CsvExportJob::run()
{
    // A model of its own, on this thread, over the snapshot.
    ModelSet set;
    // Without a model for this mode the job fails before any file is opened.
    DataModel *model = m_stored ? set.storedModel(m_mode) : set.liveModel(m_mode);
    if (!model)
        return Result::Failed;
    for (const QSharedPointer<DMMData> &record : qAsConst(m_records))
        model->addData(record);

    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(irmExport) << "CsvExportJob: cannot open" << m_fileName << file.errorString();
        return Result::Failed;
    }
    QTextStream out(&file);
    out << headerLine(*model) << '\n';
    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        // At r = 0, 1024, 2048 and so on, the loop checks for a cancel and then publishes r as the
        // number of rows already finished. At r = 2048, for example, progress reads 2048 while
        // rows 2048 to 3071 are still to come.
        if (r % CancelCheckRows == 0) {
            if (m_cancel)
                break;
            m_rowsWritten = r;
        }
        out << rowLine(*model, r) << '\n';
    }
    // Flushing first makes any buffered write error show in status() below.
    out.flush();
    // The flag is read again so that a cancel arriving after the last check, even after the final
    // row, still discards the file.
    if (m_cancel) {
        file.cancelWriting();
        return Result::Cancelled;
    }
    // Progress reaches the full count only once the loop has run to the end.
    m_rowsWritten = rows;
    if (out.status() != QTextStream::Ok || !file.commit()) {
        qCWarning(irmExport) << "CsvExportJob: writing" << m_fileName
                             << "failed:" << file.errorString();
        return Result::Failed;
    }
    return Result::Written;
}
