/*
 * Clears and exports the table on the page in front. Export pauses the meter and asks for a file
 * name. It then writes the rows on a worker thread under a modal progress dialog whose Cancel
 * stops the job, and reports the outcome. The meter is resumed on every path.
 */
#include "templatewindow.h"

#include "csvexportjob.h"
#include "datamodel.h"
#include "dialoghooks.h"
#include "mydmm.h"
#include "savefilename.h"
#include "ui_templatewindow.h"
#include "utils.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

// Page 0 is the live table, any other page the stored one; the result may be null.
DataModel *TemplateWindow::visibleModel() const
{
    return ui->tabWgTV->currentIndex() == 0 ? m_currentLiveModel : m_currentStoredModel;
}

// Only the visible table is cleared, but the plot is reset and a Cleared event is journalled
// either way.
void TemplateWindow::on_actionClear_triggered()
{
    const QMessageBox::StandardButton answer =
        DialogHooks::message(QMessageBox::Question, this, QStringLiteral("Clear Data"),
                             tr("Are you sure you want to clear all data?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (DataModel *model = visibleModel())
        model->clear();
    resetPlot();
    journalEvent(JournalEvent::Cleared);
}

void TemplateWindow::on_actionExport_triggered()
{
    m_dmm->setPause(true);
    Utils::delayMs(500, 10);

    // An empty name from a cancelled dialog skips the export, and the meter is still resumed
    // below.
    const QString fileName = SaveFileName::withSuffix(
        DialogHooks::getSaveFileName(this, tr("Save As"), QString(), QStringLiteral("CSV(*.csv)")),
        QStringLiteral("csv"));
    if (!fileName.isEmpty()) {
        // Taken after the dialog: the page shown is the one the user sees now.
        const ExportOutcome outcome = exportVisibleTable(fileName);
        if (outcome == ExportOutcome::Cancelled) {
            // The user stopped it: nothing was written and nothing is said.
        } else if (outcome == ExportOutcome::Written) {
            journalEvent(JournalEvent::Exported, fileName);
            const QMessageBox::StandardButton answer = DialogHooks::message(
                QMessageBox::Question, this, QString(),
                tr("The data is exported successfully.\r\nDo you want to open this file?"),
                QMessageBox::Yes | QMessageBox::No);
            if (answer == QMessageBox::Yes)
                DialogHooks::openUrl(QUrl::fromLocalFile(fileName));
        } else {
            DialogHooks::message(QMessageBox::Information, this, QString(),
                                 tr("The data is exported failed."), QMessageBox::Ok);
        }
    }

    m_dmm->setPause(false);
}

// Blocks while the worker writes, but runs a local event loop so the progress dialog repaints and
// its Cancel works. Returns Failed when no table is visible.
TemplateWindow::ExportOutcome TemplateWindow::exportVisibleTable(const QString &fileName)
{
    DataModel *model = visibleModel();
    if (!model)
        return ExportOutcome::Failed;
    const bool stored = model != m_currentLiveModel;
    const int mode = stored ? m_currentStoredMode : m_currentLiveMode;
    // The rows the table holds now; rows that arrive during the writing are
    // appended to the window's model only.
    auto job = std::make_shared<CsvExportJob>(mode, stored, model->getData(), fileName);

    // The maximum is at least 1, so an empty table still gives a valid range.
    QProgressDialog progress(tr("Exporting..."), tr("Cancel"), 0, std::max(1, job->rowCount()),
                             this);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(300);
    // The job is captured by shared pointer, so the worker and every callback hold the same job.
    connect(&progress, &QProgressDialog::canceled, &progress, [job] { job->cancel(); });
    DialogHooks::progressStarted(&progress);

    CsvExportJob::Result result = CsvExportJob::Result::Failed;
    // result is written by the worker and read only after wait() returns.
    QThread *worker = QThread::create([job, &result] { result = job->run(); });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    // Every 50 ms the bar follows rowsWritten, or a cancel found by polling is passed on to the
    // job.
    connect(&tick, &QTimer::timeout, &progress, [&] {
        if (progress.wasCanceled())
            job->cancel();
        else
            progress.setValue(job->rowsWritten());
    });
    tick.start(50);
    // Cancelled before the writing starts: nothing is written.
    if (progress.wasCanceled())
        job->cancel();
    worker->start();
    // The loop is entered only while the worker still runs.
    if (!worker->isFinished())
        loop.exec();
    // The application may be quitting while the file is written.
    if (!worker->isFinished())
        job->cancel();
    // The worker object is deleted only after wait() returns.
    worker->wait();
    delete worker;
    tick.stop();
    progress.reset();

    switch (result) {
    case CsvExportJob::Result::Written:
        return ExportOutcome::Written;
    case CsvExportJob::Result::Cancelled:
        return ExportOutcome::Cancelled;
    case CsvExportJob::Result::Failed:
        break;
    }
    return ExportOutcome::Failed;
}
