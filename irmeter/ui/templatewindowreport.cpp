/*
 * Builds the test report window and its tool bar action. Every live and stored record decoded by
 * m_dmm is passed to the page, and closing the meter tells the page to finish the test in
 * progress. The action is placed just after Export and opens the single page made here.
 */
#include "templatewindow.h"

#include "mydmm.h"
#include "proglobal.h"
#include "testreportpage.h"
#include "ui_templatewindow.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>

void TemplateWindow::initTestReport()
{
    m_testReport = new TestReportPage(this);
    m_testReport->setInstrument(
        {QStringLiteral(IRMETER_MODEL_CODE), ProGlobal::instance()->appVersion(), QString()});
    // The page sees every decoded record, whatever the tables record.
    connect(m_dmm, &MyDMM::updateLiveData, m_testReport, [this](QSharedPointer<DMMData> data) {
        if (data)
            m_testReport->addLive(*data);
    });
    connect(m_dmm, &MyDMM::updateStoreData, m_testReport, [this](QSharedPointer<DMMData> data) {
        if (data)
            m_testReport->addStored(*data);
    });
    connect(m_dmm, &MyDMM::closed, m_testReport, &TestReportPage::finishRunning);

    m_actionTestReport = new QAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                     tr("Test report"), this);
    m_actionTestReport->setObjectName(QStringLiteral("actionTestReport"));
    connect(m_actionTestReport, &QAction::triggered, this, &TemplateWindow::openTestReport);
    // Beside Export, before the spacer that keeps Close at the right end.
    const QList<QAction *> actions = ui->toolBarMain->actions();
    const int exportAt = actions.indexOf(ui->actionExport);
    QAction *before =
        exportAt >= 0 && exportAt + 1 < actions.size() ? actions[exportAt + 1] : nullptr;
    ui->toolBarMain->insertAction(before, m_actionTestReport);
}

void TemplateWindow::openTestReport()
{
    // The page is made once and reused; each trigger brings it to the front.
    m_testReport->show();
    m_testReport->raise();
    m_testReport->activateWindow();
}
