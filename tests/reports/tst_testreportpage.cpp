// The window's Test report page: the tests the link's records make, newest
// first; the asset dialog answered through the dialog hooks and remembered
// per asset ID in its own file; the PDF of the selected tests.
#include "assetdialog.h"
#include "assetstore.h"
#include "dialoghooks.h"
#include "meterframeencoder.h"
#include "mydmm.h"
#include "templatewindow.h"
#include "testlistmodel.h"
#include "testreportpage.h"
#include "virtualtester.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace {

// Fills the asset dialog's fields by their names and presses OK.
DialogHooks::DialogFn fillAsset(const QHash<QString, QString> &texts, int typeIndex, int classIndex)
{
    // Each key is looked up by object name, first as a line edit, then as a combo box set by its
    // text. A negative index leaves the type or class combo alone. The dialog is never shown; the
    // hook answers Accepted as if OK were pressed.
    return [=](QDialog *dialog) {
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            if (auto *edit = dialog->findChild<QLineEdit *>(it.key()))
                edit->setText(it.value());
            else if (auto *combo = dialog->findChild<QComboBox *>(it.key()))
                combo->setCurrentText(it.value());
        }
        if (typeIndex >= 0)
            dialog->findChild<QComboBox *>(QStringLiteral("assetType"))->setCurrentIndex(typeIndex);
        if (classIndex >= 0)
            dialog->findChild<QComboBox *>(QStringLiteral("thermalClass"))
                ->setCurrentIndex(classIndex);
        return int(QDialog::Accepted);
    };
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // On timeout the empty string makes the callers' checks fail.
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000))
        return -1;
    // -1 stands for a tool that did not finish or printed no page count.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TestTestReportPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void actionBesideExportOpensThePage();
    void listsTheLinksTestsNewestFirst();
    void assetRememberedPerId();
    void reportOfTheSelectedTests();
    void reportFailureIsShownAndNothingIsLost();
    void damagedAssetFileIsKept_data();
    void damagedAssetFileIsKept();

private:
    // Plays the virtual tester's scenario and its memory into the window's link.
    void playScenario();

    // Each test function gets a fresh directory and window, made in init and dropped in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TemplateWindow> m_window;
    QString m_oldCwd;
    QStringList m_messages;
};

void TestTestReportPage::initTestCase()
{
    // Qt's test mode points QStandardPaths at test locations, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestTestReportPage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path())); // options.ini of the window
    m_messages.clear();
    // Every message box text is recorded and answered with Ok, so no box waits for a click.
    DialogHooks::setMessageHook([this](QMessageBox::Icon, QWidget *, const QString &,
                                       const QString &text, QMessageBox::StandardButtons) {
        m_messages << text;
        return QMessageBox::Ok;
    });
    m_window = std::make_unique<TemplateWindow>();
    // The asset file goes into the temporary directory, in a data folder below it.
    m_window->testReportPage()->setAssetFile(m_dir->filePath(QStringLiteral("data/assets.json")));
}

void TestTestReportPage::cleanup()
{
    // The window is destroyed first, while the hooks and its working directory still exist. The
    // directory is removed last, once the old working directory is back.
    m_window.reset();
    DialogHooks::resetAll();
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

void TestTestReportPage::playScenario()
{
    // Frames go through the window's own decoder, as if they came from the link.
    MyDMM *dmm = m_window->findChild<MyDMM *>();
    QVERIFY(dmm);
    for (int n = 0; n < VirtualTester::scenarioLength(); ++n)
        dmm->decodeLiveData(MeterFrameEncoder::liveFrame(VirtualTester::liveFields(n)));
    for (const MeterFrameEncoder::Fields &f : VirtualTester::storedFields())
        dmm->decodeStoreData(MeterFrameEncoder::storedFrame(f));
}

void TestTestReportPage::actionBesideExportOpensThePage()
{
    auto *bar = m_window->findChild<QToolBar *>(QStringLiteral("toolBarMain"));
    QAction *action = m_window->findChild<QAction *>(QStringLiteral("actionTestReport"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Test report"));
    QVERIFY(!action->icon().isNull());
    const QList<QAction *> actions = bar->actions();
    // The action must sit directly after the export action on the main toolbar.
    QCOMPARE(actions.indexOf(action),
             actions.indexOf(m_window->findChild<QAction *>(QStringLiteral("actionExport"))) + 1);
    QVERIFY(!m_window->testReportPage()->isVisible());
    action->trigger();
    // Showing the page may go through the event loop, so the check polls for up to 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->testReportPage()->isVisible(), 5000);
}

void TestTestReportPage::listsTheLinksTestsNewestFirst()
{
    // Records reach the page even on a page the tables do not record.
    m_window->openTestReport();
    playScenario();
    TestListModel *model = m_window->testReportPage()->model();
    // Five live tests (the COMP test is ended by the CAP readings) and the
    // memory's PI and DAR records.
    QCOMPARE(model->rowCount(), 7);
    const auto cell = [model](int row, int column) {
        return model->index(row, column).data().toString();
    };
    // The stored records arrive last, so they come first in the list. The live tests follow in
    // reverse order of recognition.
    const QStringList modes{"DAR (memory)", "PI (memory)", "COMP", "DAR", "PI", "Time", "IR"};
    for (int row = 0; row < modes.size(); ++row)
        QCOMPARE(cell(row, TestListModel::Mode), modes[row]);
    QCOMPARE(model->headerData(TestListModel::Verdict, Qt::Horizontal).toString(),
             QStringLiteral("Assessment"));
    // The IR test: 500 V, 23 s, over range at its end, the tester's ratios.
    QCOMPARE(cell(6, TestListModel::Voltage), QStringLiteral("500 V"));
    QCOMPARE(cell(6, TestListModel::Duration), QStringLiteral("0:23"));
    QCOMPARE(cell(6, TestListModel::FinalResistance), QStringLiteral(">100 GΩ"));
    QCOMPARE(cell(6, TestListModel::Dar), QStringLiteral("1.35"));
    QCOMPARE(cell(6, TestListModel::Pi), QStringLiteral("2.09"));
    // The PI test: 10 minutes at 2500 V; no asset type yet, so no verdict.
    QCOMPARE(cell(4, TestListModel::Voltage), QStringLiteral("2500 V"));
    QCOMPARE(cell(4, TestListModel::Duration), QStringLiteral("10:00"));
    QCOMPARE(cell(4, TestListModel::Verdict), QStringLiteral("Not assessed"));
    // The tester's ratio first; one from the readings that disagrees with
    // it beside it (the scenario's curve rises far faster than its ratio).
    QCOMPARE(cell(4, TestListModel::Pi), QStringLiteral("2.45 (220.74)"));
    QCOMPARE(cell(4, TestListModel::Dar), QStringLiteral("1.35"));
    // The stored PI record's own ratio is 14900 / 10400 ≈ 1.43, which disagrees with the tester's
    // 2.45.
    QCOMPARE(cell(1, TestListModel::Pi), QStringLiteral("2.45 (1.43)"));
    QCOMPARE(cell(1, TestListModel::FinalResistance), QStringLiteral("14.9 GΩ"));
}

void TestTestReportPage::assetRememberedPerId()
{
    TestReportPage *page = m_window->testReportPage();
    // Index 0 of the type list is the modern winding, 3 of the classes is F.
    DialogHooks::setDialogHook(fillAsset({{"assetId", "MOTOR-4"},
                                          {"description", "Fan motor"},
                                          {"location", "Roof"},
                                          {"operator", "A. Li"},
                                          {"ambientTemperature", "21.5"},
                                          {"humidity", "48"},
                                          {"windingTemperature", "30"},
                                          {"ratedKilovolts", "0.4"}},
                                         0, 3));
    // editAsset runs the asset dialog, which the hook answers.
    page->editAsset();
    QCOMPARE(page->asset().id, QStringLiteral("MOTOR-4"));
    QCOMPARE(page->asset().type, AssetInfo::Type::WindingAfter1970);
    QCOMPARE(page->asset().thermalClass, AssetInfo::ThermalClass::F);
    QCOMPARE(*page->asset().windingTemperature, 30.0);
    // No minimum resistance was typed, so none is set.
    QVERIFY(!page->asset().minimumMegohms);
    // A second asset, then the first one typed again: its fields come back.
    DialogHooks::setDialogHook(fillAsset(
        {{"assetId", "CABLE-9"}, {"description", "Feeder"}, {"windingTemperature", ""}}, 3, 0));
    page->editAsset();
    QCOMPARE(page->asset().type, AssetInfo::Type::Cable);
    AssetInfo seen;
    // The hook picks MOTOR-4 in the ID combo and reads what the dialog filled in for it, then
    // cancels.
    DialogHooks::setDialogHook([&seen](QDialog *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("assetId"))
            ->setCurrentText(QStringLiteral("MOTOR-4"));
        seen = static_cast<AssetDialog *>(dialog)->asset();
        return int(QDialog::Rejected);
    });
    page->editAsset();
    QCOMPARE(seen.description, QStringLiteral("Fan motor"));
    QCOMPARE(seen.operatorName, QStringLiteral("A. Li"));
    QCOMPARE(*seen.ambientTemperature, 21.5);
    QCOMPARE(*seen.humidity, 48.0);
    QCOMPARE(*seen.ratedKilovolts, 0.4);
    QCOMPARE(seen.thermalClass, AssetInfo::ThermalClass::F);
    // Cancelled: the asset in force stays the cable.
    QCOMPARE(page->asset().id, QStringLiteral("CABLE-9"));

    // Another store on the same file sees both; options.ini holds none.
    const AssetStore store(m_dir->filePath(QStringLiteral("data/assets.json")));
    QCOMPARE(store.ids(), (QStringList{"CABLE-9", "MOTOR-4"}));
    // The cancelled dialog did not change the last asset used.
    QCOMPARE(store.lastUsed()->id, QStringLiteral("CABLE-9"));
    QVERIFY(!store.find(QStringLiteral("CABLE-9"))->windingTemperature);
    QFile options(m_dir->filePath(QStringLiteral("options.ini")));
    // options.ini may not exist. If it does, it must hold no asset data.
    if (options.open(QIODevice::ReadOnly))
        QVERIFY(!options.readAll().contains("MOTOR-4"));
    QVERIFY(m_messages.isEmpty());
}

void TestTestReportPage::reportOfTheSelectedTests()
{
    TestReportPage *page = m_window->testReportPage();
    m_window->openTestReport();
    playScenario();
    // Index 0 is the modern winding type; the thermal class is index 2.
    DialogHooks::setDialogHook(fillAsset({{"assetId", "PUMP-2"}, {"location", "Basement"}}, 0, 2));
    page->editAsset();

    QString asked;
    const QString typed = m_dir->filePath(QStringLiteral("pump2"));
    // The hook records the directory and filter it is offered, and returns a name without an
    // extension.
    DialogHooks::setSaveFileNameHook(
        [&](QWidget *, const QString &, const QString &dir, const QString &filter) {
            asked = dir + QLatin1Char('|') + filter;
            return typed;
        });
    // Rows 4 and 6: the PI and the IR test.
    QItemSelectionModel *selection = page->view()->selectionModel();
    for (int row : {4, 6})
        selection->select(page->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(page->writeReport());
    // The suggested file name starts with the asset ID.
    QVERIFY(asked.startsWith(QStringLiteral("PUMP-2-")));
    QVERIFY(asked.contains(QStringLiteral("*.pdf")));
    // The page adds the .pdf extension to the typed name.
    const QString pdf = typed + QStringLiteral(".pdf");
    QCOMPARE(pdfPages(pdf), 2);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("PUMP-2")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Basement")));
    QVERIFY(text.contains(QStringLiteral("Mode PI")));
    QVERIFY(text.contains(QStringLiteral("Mode IR")));
    QVERIFY(!text.contains(QStringLiteral("Mode DAR")));
    QVERIFY(text.contains(QStringLiteral(IRMETER_MODEL_CODE)));
    // Newest first, as listed: the PI test's page comes before the IR test's.
    QVERIFY(text.indexOf(QStringLiteral("Mode PI")) < text.indexOf(QStringLiteral("Mode IR")));

    // Nothing selected: every test, oldest first as recognised.
    selection->clearSelection();
    QVERIFY(page->writeReport());
    // The same file is written again, with one page for each of the seven tests.
    QCOMPARE(pdfPages(pdf), 7);
}

void TestTestReportPage::reportFailureIsShownAndNothingIsLost()
{
    TestReportPage *page = m_window->testReportPage();
    // Before any test is recognised, the report is refused with a message.
    QVERIFY(!page->writeReport());
    QCOMPARE(m_messages, QStringList{"No insulation test has been recognised yet."});

    playScenario();
    DialogHooks::setSaveFileNameHook(
        [this](QWidget *, const QString &, const QString &, const QString &) {
            // The folder does not exist, so the write fails and one more message is shown.
            return m_dir->filePath(QStringLiteral("missing-folder/r.pdf"));
        });
    QVERIFY(!page->writeReport());
    QCOMPARE(m_messages.size(), 2);
    QVERIFY2(m_messages.last().startsWith(QStringLiteral("The test report could not be written.")),
             qPrintable(m_messages.last()));
    // Cancelled file dialog: nothing written, nothing said.
    DialogHooks::setSaveFileNameHook(
        [](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
    QVERIFY(!page->writeReport());
    QCOMPARE(m_messages.size(), 2);
    // Failed or cancelled writes leave all seven recognised tests in place.
    QCOMPARE(page->recogniser().tests().size(), 7);
}

void TestTestReportPage::damagedAssetFileIsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("kept"); // description of "A" read back, if any
    QTest::newRow("not JSON") << QByteArray("{\"assets\": {\"A\": ") << true << QString();
    QTest::newRow("array") << QByteArray("[1, 2]") << true << QString();
    // The table holds NUL bytes; sizeof − 1 drops only the terminator.
    static const char binary[] = "\x00\xff\xfe@Variant(\x00)";
    QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1) << true << QString();
    // One byte more than AssetStore accepts.
    QTest::newRow("oversized") << QByteArray(int(AssetStore::MaxFileSize) + 1, ' ') << true
                               << QString();
    // This is valid JSON, so it does not count as damaged. A's fields of the wrong kind fall back
    // to defaults, and B is dropped because it is not an object.
    QTest::newRow("fields of the wrong kind")
        << QByteArray("{\"assets\": {\"A\": {\"description\": \"kept\", \"humidity\": \"wet\","
                      " \"type\": \"spaceship\", \"thermalClass\": 7}, \"B\": 3}}")
        << false << QStringLiteral("kept");
}

void TestTestReportPage::damagedAssetFileIsKept()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    QFETCH(QString, kept);
    const QString path = m_dir->filePath(QStringLiteral("assets.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // Loading must not throw away the damaged file's bytes.
    AssetStore store(path);
    if (!kept.isEmpty()) {
        const std::optional<AssetInfo> a = store.find(QStringLiteral("A"));
        QVERIFY(a);
        QCOMPARE(a->description, kept);
        QVERIFY(!a->humidity);
        QCOMPARE(a->type, AssetInfo::Type::Other);
        QCOMPARE(a->thermalClass, AssetInfo::ThermalClass::None);
        QVERIFY(!store.find(QStringLiteral("B")));
    } else {
        QVERIFY(store.ids().isEmpty());
    }
    AssetInfo next;
    next.id = QStringLiteral("NEW");
    // Saving must work even after a damaged file was read.
    QVERIFY2(store.save(next), qPrintable(store.errorString()));
    // Only a damaged file is kept beside the new one as .damaged, with its bytes unchanged.
    QFile damagedCopy(path + QStringLiteral(".damaged"));
    QCOMPARE(damagedCopy.exists(), damaged);
    if (damaged) {
        QVERIFY(damagedCopy.open(QIODevice::ReadOnly));
        QCOMPARE(damagedCopy.readAll(), content);
    }
    // A fresh store reads back the new asset, and A only where it was kept.
    const AssetStore reread(path);
    QVERIFY(reread.find(QStringLiteral("NEW")));
    QCOMPARE(bool(reread.find(QStringLiteral("A"))), !kept.isEmpty());
}

QTEST_MAIN(TestTestReportPage)
#include "tst_testreportpage.moc"
