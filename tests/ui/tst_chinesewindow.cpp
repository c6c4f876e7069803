// The main window in Chinese: every text it asks the translation system for
// has a Chinese translation, no English word is left on it, and no text is
// cut at the window's default size, in Chinese and in English, for the
// readings of every mode on the Live and the Stored page.

#include "datamodel.h"
namespace {
struct X
{
};
} // namespace
#include "recordfactory.h"
#include "templatewindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {

// Answers from the compiled catalogue and notes every text of the window's
// contexts that it has no translation for.
class RecordingTranslator : public QTranslator
{
public:
    // Each untranslated text of the TemplateWindow and DlgOption contexts, listed once, as
    // context: "source" and then the disambiguation in brackets when there is one.
    QStringList missing;
    // The translator that loads the .qm file. Only the RecordingTranslator is installed, and it
    // passes every lookup on to this member.
    QTranslator catalogue;

    // Returns the catalogue's answer unchanged; an empty answer means there is no translation, and
    // the caller falls back to the source text. Misses in other contexts, such as Qt's own, are
    // not recorded. The const_cast is needed because translate is a const override, yet it has to
    // grow the missing list. A text asked for many times is recorded only once.
    QString translate(const char *context, const char *source, const char *disambiguation,
                      int n) const override
    {
        const QString t = catalogue.translate(context, source, disambiguation, n);
        const QString ctx = QString::fromLatin1(context);
        if (t.isEmpty() &&
            (ctx == QLatin1String("TemplateWindow") || ctx == QLatin1String("DlgOption"))) {
            const QString entry =
                ctx + QLatin1String(": \"") + QString::fromUtf8(source) + QLatin1Char('"') +
                (disambiguation ? QStringLiteral(" (%1)").arg(disambiguation) : QString());
            auto *self = const_cast<RecordingTranslator *>(this);
            if (!self->missing.contains(entry))
                self->missing << entry;
        }
        return t;
    }
    // This object loads no file of its own, so without this override it would report itself empty.
    // Every answer it gives comes from catalogue.
    bool isEmpty() const override { return false; }
};

// One record for each of the window's modes, built by rf with fixed arguments. Both tests walk
// this same list, so a mode added here is checked for both translation and cutting.
QList<QSharedPointer<DMMData>> oneOfEachMode()
{
    return {rf::ir(),    rf::timed(),    rf::pi(),       rf::dar(),
            rf::comp(1), rf::cap(false), rf::volt("AC"), rf::res()};
}

// A text with a word of two or more Latin letters that is no unit or
// abbreviation a Chinese tester shows as it stands.
bool hasEnglishWord(const QString &text)
{
    // Matches any run of two or more ASCII letters. A single letter, such as the V of a unit,
    // never counts.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    // These are removed as substrings before the search. "10 mA" becomes "10 " and passes. "Value
    // (MΩ)" becomes "Value ()" and is still flagged. "ACTIVE" loses its AC and is still flagged
    // for "TIVE".
    static const QStringList kept = {"uA", "nA", "mA", "AC", "DC", "MΩ", "GΩ", "TΩ", "kΩ"};
    QString rest = text;
    for (const QString &k : kept)
        rest.remove(k);
    return word.match(rest).hasMatch();
}

} // namespace

class TestChineseWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyShownTextHasATranslation();
    void nothingCutAtDefaultSize_data();
    void nothingCutAtDefaultSize();

private:
    // Shows the reading of `record` on the panel, the table and the plot of
    // the Live page, and the Stored page of the same mode.
    static void showEverywhere(TemplateWindow &w, const QSharedPointer<DMMData> &record);
    // The texts of the window that do not fit their widget, one line each.
    static QStringList cutTexts(TemplateWindow &w);
    // Collects the visible labels, buttons, table headers, the Mode cell of the first row, and the
    // plot's graph names, axis labels and titles when their text has an English word. Each one is
    // listed as a line naming where it was found.
    static QStringList englishTexts(TemplateWindow &w);

    // Created in init and deleted in cleanup; it serves as the working directory during each test.
    QTemporaryDir *m_dir = nullptr;
    // The working directory from before init, restored in cleanup.
    QString m_oldCwd;
    // Set only by a test that installs a translator. cleanup uninstalls and deletes it, so a
    // translator never outlives its test.
    RecordingTranslator *m_translator = nullptr;
};

void TestChineseWindow::init()
{
    // No settings file: the window has its default size.
    m_oldCwd = QDir::currentPath();
    // Each test starts in a fresh, empty directory. The window therefore finds nothing left by an
    // earlier test, and whatever it writes there is removed with the directory.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestChineseWindow::cleanup()
{
    if (m_translator) {
        // Removed from the application before it is deleted, so that no later lookup reaches a
        // freed translator.
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
    // The old directory is made current again before the temporary one is deleted.
    QDir::setCurrent(m_oldCwd);
    delete m_dir;
    m_dir = nullptr;
}

// Fills the panel first. Then it turns to the Stored page (index 1) to switch and fill its table,
// and back to the Live page (index 0) for the live table and the plot. The Live page is left
// current, and pending events are processed so that layouts settle before anything is measured.
void TestChineseWindow::showEverywhere(TemplateWindow &w, const QSharedPointer<DMMData> &record)
{
    const auto mode = DMMData::DataMode(record->mode);
    w.updateDataToDisplay(record);
    auto *pages = w.findChild<QTabWidget *>(QStringLiteral("tabWgTV"));
    pages->setCurrentIndex(1);
    w.changeStoredDataMode(mode, true);
    w.updateStoredDataToTableView(record);
    pages->setCurrentIndex(0);
    w.changeLiveDataMode(mode, true);
    w.updateLiveDataToTableView(record);
    w.updateDataToPlot(record);
    QCoreApplication::processEvents();
}

QStringList TestChineseWindow::cutTexts(TemplateWindow &w)
{
    QStringList cut;
    // Labels with word wrap are skipped because they break text onto more lines instead of cutting
    // it. A label counts as cut when its size hint is wider than its current width.
    for (QLabel *label : w.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&w) || label->text().isEmpty() || label->wordWrap())
            continue;
        if (label->sizeHint().width() > label->width())
            cut << QStringLiteral("label %1 \"%2\": needs %3, has %4")
                       .arg(label->objectName(), label->text())
                       .arg(label->sizeHint().width())
                       .arg(label->width());
    }
    for (QPushButton *button : w.findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(&w) || button->text().isEmpty())
            continue;
        // The text is measured against the contents rectangle the style gives, not against the
        // whole button. This is because the button's frame and margins take part of its width.
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        const int needed = button->fontMetrics().horizontalAdvance(button->text());
        if (needed > contents.width())
            cut << QStringLiteral("button %1 \"%2\": needs %3, has %4")
                       .arg(button->objectName(), button->text())
                       .arg(needed)
                       .arg(contents.width());
    }
    // A tool button is compared only by the width of its size hint, with no look at its contents
    // rectangle.
    for (QToolButton *button : w.findChildren<QToolButton *>()) {
        if (!button->isVisibleTo(&w) || button->text().isEmpty())
            continue;
        if (button->sizeHint().width() > button->width())
            cut << QStringLiteral("tool button \"%1\"").arg(button->text());
    }
    // The +4 leaves a little room beside the text. Only headers are checked for every column, and
    // the cells only of column 2, whose rows are added by the loop condition c == 2.
    for (QTableView *view : w.findChildren<QTableView *>()) {
        if (!view->isVisibleTo(&w) || !view->model())
            continue;
        const QFontMetrics fm = view->fontMetrics();
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            // The headers and the Mode column are translated texts.
            QStringList texts{view->model()->headerData(c, Qt::Horizontal).toString()};
            for (int r = 0; c == 2 && r < view->model()->rowCount(); ++r)
                texts << view->model()->index(r, c).data().toString();
            for (const QString &text : texts) {
                const int needed = fm.horizontalAdvance(text) + 4;
                if (needed > view->columnWidth(c))
                    cut << QStringLiteral("%1 column %2 \"%3\": needs %4, has %5")
                               .arg(view->objectName())
                               .arg(c)
                               .arg(text)
                               .arg(needed)
                               .arg(view->columnWidth(c));
            }
        }
    }
    // Each tab's text width is compared with the width of its tab rectangle.
    for (QTabBar *bar : w.findChildren<QTabBar *>()) {
        if (!bar->isVisibleTo(&w))
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->fontMetrics().horizontalAdvance(bar->tabText(i)) > bar->tabRect(i).width())
                cut << QStringLiteral("tab \"%1\"").arg(bar->tabText(i));
    }
    return cut;
}

QStringList TestChineseWindow::englishTexts(TemplateWindow &w)
{
    QStringList english;
    for (QLabel *label : w.findChildren<QLabel *>())
        if (label->isVisibleTo(&w) && hasEnglishWord(label->text()))
            english << QStringLiteral("label %1 \"%2\"").arg(label->objectName(), label->text());
    for (QAbstractButton *button : w.findChildren<QAbstractButton *>())
        if (button->isVisibleTo(&w) && hasEnglishWord(button->text()))
            english << QStringLiteral("button \"%1\"").arg(button->text());
    for (QTableView *view : w.findChildren<QTableView *>()) {
        if (!view->isVisibleTo(&w) || !view->model())
            continue;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QString header = view->model()->headerData(c, Qt::Horizontal).toString();
            if (hasEnglishWord(header))
                english << QStringLiteral("header \"%1\"").arg(header);
        }
        // The Mode column names the mode in the window's language.
        if (view->model()->rowCount() > 0 &&
            hasEnglishWord(view->model()->index(0, 2).data().toString()))
            english
                << QStringLiteral("Mode \"%1\"").arg(view->model()->index(0, 2).data().toString());
    }
    // Only the first QCustomPlot found under the window is checked.
    auto *plot = w.findChild<QCustomPlot *>();
    if (plot) {
        for (int i = 0; i < plot->graphCount(); ++i)
            if (hasEnglishWord(plot->graph(i)->name()))
                english << QStringLiteral("plot graph \"%1\"").arg(plot->graph(i)->name());
        for (QCPAxis *axis : {plot->xAxis, plot->yAxis})
            if (hasEnglishWord(axis->label()))
                english << QStringLiteral("plot axis \"%1\"").arg(axis->label());
        for (int i = 0; i < plot->plotLayout()->elementCount(); ++i)
            if (auto *title = qobject_cast<QCPTextElement *>(plot->plotLayout()->elementAt(i)))
                if (hasEnglishWord(title->text()))
                    english << QStringLiteral("plot title \"%1\"").arg(title->text());
    }
    return english;
}

void TestChineseWindow::everyShownTextHasATranslation()
{
    m_translator = new RecordingTranslator;
    // IRM_ZH_CN_QM is the path of the compiled Chinese catalogue. The test fails at once if it
    // cannot be loaded.
    QVERIFY(m_translator->catalogue.load(QStringLiteral(IRM_ZH_CN_QM)));
    QCoreApplication::installTranslator(m_translator);

    TemplateWindow w(nullptr, Qt::WindowFlags());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList english;
    // Every mode is shown on both pages before its texts are read. The missing list therefore
    // gathers lookups from all modes together, and each English text is prefixed with the number
    // of its mode.
    for (const QSharedPointer<DMMData> &record : oneOfEachMode()) {
        showEverywhere(w, record);
        for (const QString &text : englishTexts(w))
            if (!english.contains(text))
                english << QString::number(record->mode) + QLatin1String(": ") + text;
    }
    // Both lists are reported in full, one entry per line, so a single run names every gap.
    QVERIFY2(m_translator->missing.isEmpty(),
             qPrintable("not in the catalogue:\n" + m_translator->missing.join('\n')));
    QVERIFY2(english.isEmpty(), qPrintable("left in English:\n" + english.join('\n')));
}

void TestChineseWindow::nothingCutAtDefaultSize_data()
{
    QTest::addColumn<bool>("chinese");
    // The same check runs with the Chinese catalogue installed and with none, so cutting is tested
    // in both languages.
    QTest::newRow("zh_CN") << true;
    QTest::newRow("en_US") << false;
}

void TestChineseWindow::nothingCutAtDefaultSize()
{
    QFETCH(bool, chinese);
    if (chinese) {
        m_translator = new RecordingTranslator;
        QVERIFY(m_translator->catalogue.load(QStringLiteral(IRM_ZH_CN_QM)));
        QCoreApplication::installTranslator(m_translator);
    }
    TemplateWindow w(nullptr, Qt::WindowFlags());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The form's size, or the little more its least size asks for.
    QVERIFY2(w.width() <= 1026 + 40 && w.height() <= 701 + 40,
             qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
    QStringList cut;
    for (const QSharedPointer<DMMData> &record : oneOfEachMode()) {
        showEverywhere(w, record);
        // Only the current page's widgets are visible and measured, so both pages are measured
        // after each mode.
        for (int page = 0; page < 2; ++page) {
            w.findChild<QTabWidget *>(QStringLiteral("tabWgTV"))->setCurrentIndex(page);
            QCoreApplication::processEvents();
            // Cuts already found for an earlier mode or page are not listed again.
            for (const QString &text : cutTexts(w))
                if (!cut.contains(text))
                    cut << text;
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable("cut at the default size:\n" + cut.join('\n')));
}

QTEST_MAIN(TestChineseWindow)
#include "tst_chinesewindow.moc"
