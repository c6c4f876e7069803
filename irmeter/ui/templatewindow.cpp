#include "templatewindow.h"

#include "batchedrowsproxy.h"
#include "datamodel.h"
#include "modelset.h"
#include "mydmm.h"
#include "proglobal.h"
#include "tabrelayoutfilter.h"
#include "textfit.h"
#include "ui_templatewindow.h"
#include "uniformheaderview.h"
#include "windowpublishing.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabBar>

// The resource bundle lives in the static core library; it has to be
// registered explicitly or the linker drops it.
static void initResources()
{
    Q_INIT_RESOURCE(irmeter);
}

TemplateWindow::TemplateWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(new Ui_TemplateWindow),
      m_tablePace(this, FrameIntervalMs, [this] { scheduleFrame(); }),
      m_plotPace(this, FrameIntervalMs, [this] { scheduleFrame(); })
{
    initResources();
    ui->setupUi(this);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &TemplateWindow::flushFrame);
    initObject();
    initWidget();
    initConnection();
    initTestReport();
    initPublishing();
    loadSetting();
    startSampleTimer();
}

TemplateWindow::~TemplateWindow()
{
    // The link closes when it is destroyed with the window's children, after
    // the form is gone; its last signals must not reach the window.
    if (m_dmm)
        disconnect(m_dmm, nullptr, this, nullptr);
    if (m_publishing)
        disconnect(m_publishing, nullptr, this, nullptr);
    delete ui;
}

void TemplateWindow::initObject()
{
    m_models = new ModelSet(this);
    m_liveModels = m_models->liveModels();
    m_storedModels = m_models->storedModels();
    m_dmm = new MyDMM(this);
}

void TemplateWindow::initWidget()
{
    setWindowTitle(QStringLiteral("%1 %2").arg(ProGlobal::instance()->appTitle(),
                                               ProGlobal::instance()->appVersion()));
    setWindowIcon(QIcon(QStringLiteral(":images/app2.ico")));

    // A stretching spacer pushes Close to the right end of the tool bar. It
    // is a label that tells of a link waiting for its lost cable; empty, it
    // is just space. A long text is cut rather than widening the window.
    m_linkState = new QLabel();
    m_linkState->setObjectName(QStringLiteral("lblLinkState"));
    m_linkState->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_linkState->setAlignment(Qt::AlignCenter);
    m_linkState->setMinimumWidth(1);
    ui->toolBarMain->addWidget(m_linkState);
    ui->toolBarMain->addAction(ui->actionClose);
    m_baseTitle = windowTitle();

    ui->actionPause->setCheckable(true);
    ui->actionStart->setCheckable(false);

    ui->splitterMain->setSizes({100, 200});

    ui->tabWidgetChart->tabBar()->hide();
    ui->tabWidget->setTabPosition(QTabWidget::North);
    ui->tabWidget->tabBar()->hide();
    ui->tabWidget->setTabText(0, QString());

    initPlot();

    // The pages change their contents with every reading; the tab widgets
    // need not place and repaint themselves for that.
    for (QTabWidget *tabs : {ui->tabWidget, ui->tabWgTV, ui->tabWidgetChart})
        TabRelayoutFilter::install(tabs);
    // Row headers that are measured once rather than after every new row.
    for (QTableView *view : {ui->tv1, ui->tvStored}) {
        const QHeaderView *old = view->verticalHeader();
        auto *rows = new UniformHeaderView(Qt::Vertical, view);
        rows->setSectionsClickable(old->sectionsClickable());
        rows->setHighlightSections(old->highlightSections());
        view->setVerticalHeader(rows);
    }
    // The views take new rows once per frame; changeLiveDataMode() and
    // changeStoredDataMode() give the proxies their models.
    m_liveRows = new BatchedRowsProxy(this);
    m_storedRows = new BatchedRowsProxy(this);
    ui->tv1->setModel(m_liveRows);
    ui->tvStored->setModel(m_storedRows);
    // Rows appended by any path (a reading, a restored session) show at a
    // frame, with the view at its last row.
    connect(m_liveRows, &BatchedRowsProxy::rowsWaiting, this, [this] { scheduleScroll(ui->tv1); });
    connect(m_storedRows, &BatchedRowsProxy::rowsWaiting, this,
            [this] { scheduleScroll(ui->tvStored); });

    ui->tv1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ui->tv1->horizontalHeader()->setSectionsClickable(false);
    ui->tv1->setSelectionBehavior(QAbstractItemView::SelectRows);

    changeLiveDataMode(DMMData::dmIR, false);
    changeStoredDataMode(DMMData::dmIR, false);

    m_plots.append(ui->plot1);

    const struct
    {
        QPushButton *button;
        DMMData::DataMode mode;
    } storedButtons[] = {
        {ui->btnStoredIR, DMMData::dmIR},     {ui->btnStoredTime, DMMData::dmTime},
        {ui->btnStoredPI, DMMData::dmPI},     {ui->btnStoredDAR, DMMData::dmDAR},
        {ui->btnStoredCOMP, DMMData::dmCOMP}, {ui->btnStoredCAP, DMMData::dmCAP},
        {ui->btnStoredVOLT, DMMData::dmVOLT}, {ui->btnStoredRES, DMMData::dmRES},
    };
    for (const auto &entry : storedButtons) {
        entry.button->setProperty("StoredMode", int(entry.mode));
        // The form's least width is 20; a name that needs more, as the
        // Chinese ones do, makes its button grow so it is never cut.
        TextFit::letButtonGrow(entry.button);
    }
}

void TemplateWindow::changeLiveDataMode(DMMData::DataMode mode, bool force)
{
    DataModel *model = m_models->liveModel(mode);
    if (!model || (mode == m_currentLiveMode && !force))
        return;
    m_currentLiveMode = mode;
    m_currentLiveModel = model;
    m_liveRows->setSourceModel(model);
    ui->tv1->setColumnWidth(0, 50);
    ui->tv1->setColumnWidth(1, 160);
    ui->tv1->setColumnWidth(2, 50);
    fitNumberColumn(ui->tv1, model->rowCount());
    TextFit::widenColumn(ui->tv1, 2, DataModel::modeName(mode));
    changePlotMode(mode, model);
}

void TemplateWindow::changeStoredDataMode(DMMData::DataMode mode, bool force)
{
    DataModel *model = m_models->storedModel(mode);
    if (!model || (mode == m_currentStoredMode && !force))
        return;
    m_currentStoredMode = mode;
    m_currentStoredModel = model;
    m_storedRows->setSourceModel(model);
    ui->tvStored->setColumnWidth(0, 50);
    ui->tvStored->setColumnWidth(1, 160);
    ui->tvStored->setColumnWidth(2, 50);
    fitNumberColumn(ui->tvStored, model->rowCount());
    TextFit::widenColumn(ui->tvStored, 2, DataModel::modeName(mode));
    changePlotMode(mode, model);
}

void TemplateWindow::updateLiveDataToTableView(QSharedPointer<DMMData> record)
{
    if (!m_currentLiveModel || !record)
        return;
    m_currentLiveModel->addData(record);
    scheduleScroll(ui->tv1);
}

void TemplateWindow::updateStoredDataToTableView(QSharedPointer<DMMData> record)
{
    if (!m_currentStoredModel || !record)
        return;
    m_currentStoredModel->addData(record);
    scheduleScroll(ui->tvStored);
}
