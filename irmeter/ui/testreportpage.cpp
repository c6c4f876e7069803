/*
 * A separate window that lists the insulation tests found in the meter records fed to it and
 * writes them to a PDF report. Every record goes to m_recogniser, but the list is only rebuilt
 * while the page is visible; showEvent catches up when the page opens. The asset store is opened
 * on first need by store(), which also takes the last-used asset if none is set yet. editAsset
 * changes the asset the tests are assessed against, and writeReport writes the selected tests, or
 * all of them, to a file the user chooses.
 */
#include "testreportpage.h"

#include "assetdialog.h"
#include "assetstore.h"
#include "dialoghooks.h"
#include "irmeterlogging.h"
#include "reporttexts.h"
#include "savefilename.h"
#include "testlistmodel.h"
#include "testreportwriter.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Qt::Window makes the page its own top-level window while its parent still owns and deletes it.
TestReportPage::TestReportPage(QWidget *parent)
    : QWidget(parent, Qt::Window), m_assetFile(AssetStore::defaultFileName()),
      m_model(new TestListModel(this)), m_view(new QTableView(this)), m_assetLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("TestReportPage"));
    setWindowTitle(tr("Test report"));
    resize(1000, 420);

    m_view->setObjectName(QStringLiteral("tvTests"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->hide();

    auto *assetButton = new QPushButton(tr("Asset..."), this);
    assetButton->setObjectName(QStringLiteral("btnAsset"));
    auto *writeButton = new QPushButton(tr("Write PDF..."), this);
    writeButton->setObjectName(QStringLiteral("btnWriteReport"));
    connect(assetButton, &QPushButton::clicked, this, &TestReportPage::editAsset);
    // The button discards writeReport's result; failures have already been shown in message boxes.
    connect(writeButton, &QPushButton::clicked, this, [this] { (void)writeReport(); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_assetLabel, 1);
    bar->addWidget(assetButton);
    bar->addWidget(writeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view);
    // The asset store isn't opened yet, so this first shows no asset until the page is shown.
    showAsset();
}

TestReportPage::~TestReportPage() = default;

// Opened on the first call only. The last-used asset is taken only when no asset id is set, so a
// chosen asset is never replaced by it.
AssetStore &TestReportPage::store()
{
    if (!m_store) {
        m_store = std::make_unique<AssetStore>(m_assetFile);
        if (m_asset.id.isEmpty()) {
            if (const std::optional<AssetInfo> last = m_store->lastUsed())
                m_asset = *last;
        }
    }
    return *m_store;
}

void TestReportPage::addLive(const DMMData &record)
{
    m_recogniser.addLive(record);
    // The model is reset only when the number of tests changed; a hidden page skips the reset, and
    // showEvent catches up.
    if (isVisible() && m_recogniser.tests().size() != m_listed)
        relist();
}

void TestReportPage::addStored(const DMMData &record)
{
    m_recogniser.addStored(record);
    if (isVisible() && m_recogniser.tests().size() != m_listed)
        relist();
}

void TestReportPage::finishRunning()
{
    // While visible the list is rebuilt whatever the count, so the finished state shows up.
    m_recogniser.finish();
    if (isVisible())
        relist();
}

void TestReportPage::showEvent(QShowEvent *event)
{
    // Called for the last-used asset it may load, before showAsset shows it.
    store();
    showAsset();
    relist();
    QWidget::showEvent(event);
}

void TestReportPage::relist()
{
    m_model->setTests(m_recogniser.tests(), m_asset);
    m_listed = m_recogniser.tests().size();
    m_view->resizeColumnsToContents();
}

void TestReportPage::showAsset()
{
    m_assetLabel->setText(tr("Asset: %1 (%2)")
                              .arg(m_asset.id.isEmpty() ? ReportTexts::none() : m_asset.id,
                                   ReportTexts::assetType(m_asset.type)));
}

void TestReportPage::editAsset()
{
    AssetDialog dialog(store(), m_asset, this);
    if (DialogHooks::exec(&dialog) != QDialog::Accepted)
        return;
    m_asset = dialog.asset();
    // An asset without an id is used but not saved. If saving fails, the user is warned and the
    // asset is still used.
    if (!m_asset.id.isEmpty() && !store().save(m_asset)) {
        DialogHooks::message(
            QMessageBox::Warning, this, QString(),
            tr("The asset fields could not be remembered: %1").arg(store().errorString()),
            QMessageBox::Ok);
    }
    showAsset();
    // The tests are reassessed against the new asset.
    relist();
}

bool TestReportPage::writeReport()
{
    // Opens the store first, so a last-used asset is in m_asset before it names the file and is
    // written into the report.
    store();
    QList<InsulationTest> tests;
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // Nothing selected means every test, in the recogniser's order (oldest first).
        tests = m_recogniser.tests();
    } else {
        // In the list's order, newest first.
        QList<int> ordered;
        for (const QModelIndex &index : rows)
            ordered.append(index.row());
        // selectedRows comes in selection order; sorting the row numbers gives the list's order.
        std::sort(ordered.begin(), ordered.end());
        for (int row : std::as_const(ordered))
            tests.append(m_model->test(row));
    }
    if (tests.isEmpty()) {
        DialogHooks::message(QMessageBox::Information, this, QString(),
                             tr("No insulation test has been recognised yet."), QMessageBox::Ok);
        return false;
    }

    // The suggested name is the asset id, or "test-report" when there is none, followed by "-" and
    // the date and time as yyyyMMdd-HHmm, then ".pdf".
    QString suggested = m_asset.id.isEmpty() ? QStringLiteral("test-report") : m_asset.id;
    suggested += QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-HHmm"));
    const QString fileName = SaveFileName::withSuffix(
        DialogHooks::getSaveFileName(this, tr("Test report"), suggested + QStringLiteral(".pdf"),
                                     tr("PDF files (*.pdf)")),
        QStringLiteral("pdf"));
    // A cancelled dialog gives an empty name and ends here with no message.
    if (fileName.isEmpty())
        return false;

    TestReportWriter writer;
    // On failure the writer's own error text is shown to the user.
    if (!writer.write(fileName, tests, m_asset, m_instrument)) {
        DialogHooks::message(
            QMessageBox::Warning, this, QString(),
            tr("The test report could not be written.\n%1").arg(writer.errorString()),
            QMessageBox::Ok);
        return false;
    }
    qCInfo(irmExport).noquote() << "report:" << tests.size() << "tests written to" << fileName;
    return true;
}
