// The main window's form: object tree, layouts, tool bar, tab bars, the
// stored-mode buttons and what the constructor adjusts after the form.
#include "proglobal.h"
#include "templatewindow.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

// Qt Test fixture whose private slots QTEST_MAIN runs as tests in declaration order; each slot
// ending in _data supplies rows to the slot of the same name without the suffix, which then runs
// once per row on a freshly built window.
class TstTemplateWindowForm : public QObject
{
    Q_OBJECT
private slots:
    void titleFromIdentity();
    void objectTree_data();
    void objectTree();
    void layouts_data();
    void layouts();
    void cells_data();
    void cells();
    void texts_data();
    void texts();
    void actions();
    void toolBarOrderAndCloseAtRightEnd();
    void tabBars();
    void storedModeButtons();
    void liveTableHeader();
    void cannotShrinkBelowContent();
};

// Sets a known title and version on the global singleton, builds a window, then puts the old
// values back at the end so later tests see the original identity.
void TstTemplateWindowForm::titleFromIdentity()
{
    // Kept so the singleton can be restored after the checks.
    const QString oldTitle = ProGlobal::instance()->appTitle();
    const QString oldVersion = ProGlobal::instance()->appVersion();
    ProGlobal::instance()->setAppTitle(QStringLiteral("T"));
    ProGlobal::instance()->setAppVersion(QStringLiteral("1.0"));
    // The identity is set before construction, and the window is expected to show it by the time
    // the title is read.
    TemplateWindow w;
    // Title and version are joined by one space: "T" and "1.0" give "T 1.0".
    QCOMPARE(w.windowTitle(), QStringLiteral("T 1.0"));
    QCOMPARE(w.objectName(), QStringLiteral("TemplateWindow"));
    QVERIFY(!w.windowIcon().isNull());
    // The window is never shown here, so this is the exact size the form gives it, with no window
    // manager involved.
    QCOMPARE(w.size(), QSize(1026, 701));
    ProGlobal::instance()->setAppTitle(oldTitle);
    ProGlobal::instance()->setAppVersion(oldVersion);
}

// Each row pairs an object name with the exact class name its meta-object reports; the labels are
// added in a second loop because they all share the class "QLabel".
void TstTemplateWindowForm::objectTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const char *const rows[][2] = {
        {"widget", "QWidget"},
        {"toolBarMain", "QToolBar"},
        {"tabWidget", "QTabWidget"},
        {"tab1", "QWidget"},
        {"widgetCH1", "QWidget"},
        {"splitterMain", "QSplitter"},
        {"layoutWidget", "QWidget"},
        {"lcd", "QFrame"},
        {"tabWgTV", "QTabWidget"},
        {"tabLive", "QWidget"},
        {"tv1", "QTableView"},
        {"tabStored", "QWidget"},
        {"frame", "QFrame"},
        {"tvStored", "QTableView"},
        {"splitter", "QSplitter"},
        {"layoutWidget1", "QWidget"},
        {"tabWidgetChart", "QTabWidget"},
        {"tabCH1", "QWidget"},
        {"plot1", "QCustomPlot"},
        {"lcdTesting", "QFrame"},
        {"btnStoredIR", "QPushButton"},
        {"btnStoredRES", "QPushButton"},
    };
    // The row tag is the object name, so a failing row names the widget it concerns.
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    const char *const labels[] = {
        "lcdTop1",          "lcdTop2",          "lcdLeft1",         "lcdVSet",
        "lcdLeft2",         "lcdVOut",          "lcdLeft3",         "lcdLC",
        "lcdGreaterSign_2", "lcdMainTop",       "lcdGreaterSign_4", "lcdGreaterSign",
        "lcdMain",          "lcdGreaterSign_6", "lcdGreaterSign_3", "lcdMainBottom",
        "lcdGreaterSign_5", "lcdRight1",        "lcdRight11",       "lcdRight2",
        "lcdRight21",       "lcdRight3",        "lcdRight31",       "lcdTimeSet1",
        "lcdTimeSet11",     "lcdTimeSet2",      "lcdTimeSet21",     "lcdHeader1_3",
        "lcdHeader2_3",     "lcdHeader3_3",
    };
    for (const char *l : labels)
        QTest::newRow(l) << QString::fromLatin1(l) << QStringLiteral("QLabel");
}

// Checks that one name from the data rows maps to one widget of the expected class.
void TstTemplateWindowForm::objectTree()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    TemplateWindow w;
    // findChildren searches the whole tree recursively, so a size of 1 proves the name is unique
    // in the window, not just present somewhere in it.
    QList<QWidget *> found = w.findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    // className() is the most-derived class, so a subclass with the right name still fails the
    // row.
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
}

// Each row gives a layout's spacing and one margin that must hold on all four sides.
void TstTemplateWindowForm::layouts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("margin");
    const struct
    {
        const char *name;
        int spacing, margin;
    } rows[] = {
        {"gridLayout_5", 6, 11},  {"gridLayout_16", 6, 1}, {"gridLayout_7", 0, 0},
        {"gridLayout_11", 6, 11}, {"gridLayout_6", 6, 0},  {"gridLayout_20", 6, 11},
        {"gridLayout_21", 6, 11}, {"gridLayout", 6, 0},    {"gridLayout_3", 6, 0},
        {"gridLayout_17", 0, 0},  {"gridLayout_24", 1, 1}, {"gridLayout_19", 6, 3},
        {"gridLayout_2", 6, 3},   {"gridLayout_4", 6, 3},  {"gridLayout_14", 6, 3},
        {"gridLayout_8", 6, 0},   {"gridLayout_12", 6, 0}, {"gridLayout_9", 6, 0},
        {"gridLayout_15", 6, 0},  {"gridLayout_36", 6, 3}, {"gridLayout_18", 6, 0},
        {"gridLayout_22", 6, 0},  {"gridLayout_25", 6, 0}, {"gridLayout_13", 6, 3},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.spacing << r.margin;
}

void TstTemplateWindowForm::layouts()
{
    QFETCH(QString, name);
    QFETCH(int, spacing);
    QFETCH(int, margin);
    TemplateWindow w;
    auto *layout = w.findChild<QGridLayout *>(name);
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), spacing);
    // Comparing whole QMargins means every side must match, e.g. gridLayout_16 needs (1, 1, 1, 1)
    // and gridLayout_24 also (1, 1, 1, 1).
    QCOMPARE(layout->contentsMargins(), QMargins(margin, margin, margin, margin));
}

namespace {
// Grid position of a widget or a nested layout inside `layout`.
bool cellOf(QGridLayout *layout, const QString &child, int &row, int &col, int &rowSpan,
            int &colSpan)
{
    // Walks the items in index order and returns on the first match, so if two children share a
    // name only the first is reported.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // An item wraps either a widget or a nested layout; spacer items have neither, give a null
        // o and are skipped.
        QObject *o = item->widget() ? static_cast<QObject *>(item->widget())
                                    : static_cast<QObject *>(item->layout());
        if (o && o->objectName() == child) {
            // The position comes from the item's index, which is why the loop keeps i rather than
            // the item.
            layout->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
            return true;
        }
    }
    // The outputs are left untouched when nothing matches.
    return false;
}
} // namespace

// Each row names a grid layout, a direct child (widget or nested layout) and the cell it must
// occupy; the row span is not a column because cells() expects 1 for every entry.
void TstTemplateWindowForm::cells_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("child");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("colSpan");
    const struct
    {
        const char *layout, *child;
        int row, col, colSpan;
    } rows[] = {
        {"gridLayout_5", "widget", 0, 0, 1},
        {"gridLayout_16", "toolBarMain", 0, 0, 1},
        {"gridLayout_16", "tabWidget", 1, 0, 1},
        {"gridLayout_7", "widgetCH1", 0, 0, 1},
        {"gridLayout_11", "splitterMain", 1, 0, 1},
        {"gridLayout_6", "lcd", 1, 0, 1},
        {"gridLayout_6", "tabWgTV", 3, 0, 1},
        {"gridLayout_20", "tv1", 0, 0, 1},
        {"gridLayout_21", "frame", 0, 0, 1},
        {"gridLayout_21", "tvStored", 1, 0, 1},
        {"gridLayout", "gridLayout_3", 0, 0, 1},
        {"gridLayout_3", "tabWidgetChart", 0, 0, 1},
        {"gridLayout_17", "plot1", 0, 0, 1},
        {"gridLayout_19", "gridLayout_2", 0, 0, 1},
        {"gridLayout_19", "gridLayout_4", 1, 0, 1},
        {"gridLayout_19", "gridLayout_13", 2, 0, 1},
        {"gridLayout_2", "lcdTop1", 0, 0, 1},
        {"gridLayout_2", "lcdTop2", 0, 1, 1},
        {"gridLayout_2", "lcdTesting", 0, 2, 1},
        {"gridLayout_4", "gridLayout_14", 0, 0, 1},
        {"gridLayout_4", "gridLayout_8", 0, 1, 1},
        {"gridLayout_4", "gridLayout_36", 0, 2, 1},
        {"gridLayout_4", "gridLayout_18", 1, 0, 3},
        {"gridLayout_14", "lcdLeft1", 1, 0, 1},
        {"gridLayout_14", "lcdVSet", 1, 1, 1},
        {"gridLayout_14", "lcdLeft3", 3, 0, 1},
        {"gridLayout_14", "lcdLC", 3, 1, 1},
        {"gridLayout_8", "gridLayout_12", 1, 0, 1},
        {"gridLayout_8", "gridLayout_9", 3, 0, 1},
        {"gridLayout_8", "gridLayout_15", 5, 0, 1},
        {"gridLayout_12", "lcdGreaterSign_2", 0, 0, 1},
        {"gridLayout_12", "lcdMainTop", 0, 1, 1},
        {"gridLayout_12", "lcdGreaterSign_4", 0, 2, 1},
        {"gridLayout_9", "lcdGreaterSign", 0, 0, 1},
        {"gridLayout_9", "lcdMain", 0, 1, 1},
        {"gridLayout_9", "lcdGreaterSign_6", 0, 2, 1},
        {"gridLayout_15", "lcdGreaterSign_3", 0, 0, 1},
        {"gridLayout_15", "lcdMainBottom", 0, 1, 1},
        {"gridLayout_15", "lcdGreaterSign_5", 0, 2, 1},
        {"gridLayout_36", "lcdRight1", 0, 0, 1},
        {"gridLayout_36", "lcdRight21", 1, 1, 1},
        {"gridLayout_36", "lcdRight31", 2, 1, 1},
        {"gridLayout_18", "gridLayout_22", 0, 0, 1},
        {"gridLayout_18", "gridLayout_25", 0, 1, 1},
        {"gridLayout_22", "lcdTimeSet11", 0, 1, 1},
        {"gridLayout_25", "lcdTimeSet21", 0, 1, 1},
        {"gridLayout_13", "lcdHeader3_3", 0, 2, 1},
        {"gridLayout_24", "btnStoredIR", 0, 0, 1},
        {"gridLayout_24", "btnStoredCOMP", 0, 4, 1},
        {"gridLayout_24", "btnStoredRES", 0, 7, 1},
    };
    // The row tag is the child's name, so a failure shows which item is misplaced.
    for (const auto &r : rows)
        QTest::newRow(r.child) << QString::fromLatin1(r.layout) << QString::fromLatin1(r.child)
                               << r.row << r.col << r.colSpan;
}

void TstTemplateWindowForm::cells()
{
    // Finds the named grid anywhere in the window and checks one child's cell inside it.
    QFETCH(QString, layout);
    QFETCH(QString, child);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, colSpan);
    TemplateWindow w;
    auto *grid = w.findChild<QGridLayout *>(layout);
    QVERIFY(grid);
    // Start at -1 so any value compared below can only come from getItemPosition.
    int r = -1, c = -1, rs = -1, cs = -1;
    // Fails with the child's name when it is not a direct item of this grid, e.g. when it sits in
    // a nested layout instead.
    QVERIFY2(cellOf(grid, child, r, c, rs, cs), qPrintable(child));
    QCOMPARE(r, row);
    QCOMPARE(c, col);
    QCOMPARE(rs, 1);
    // Only the column span varies between rows; gridLayout_18, for example, must span 3 columns at
    // row 1 of gridLayout_4.
    QCOMPARE(cs, colSpan);
}

// Expected starting texts; rows with an empty string check that the label starts blank.
void TstTemplateWindowForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const char *const rows[][2] = {
        {"lcdLeft1", "Vset:"},  {"lcdVSet", "0 V"},     {"lcdLeft2", "Vout:"},
        {"lcdVOut", "0 V"},     {"lcdLeft3", "LC:"},    {"lcdLC", "0 uA"},
        {"lcdMain", "0"},       {"lcdRight1", "RES1:"}, {"lcdRight2", "RES2:"},
        {"lcdRight3", "Time:"}, {"lcdTop1", ""},        {"lcdRight11", ""},
        {"lcdGreaterSign", ""}, {"lcdTimeSet11", ""},
    };
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

// Checks one label's starting text and its alignment.
void TstTemplateWindowForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    TemplateWindow w;
    auto *label = w.findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // Two labels have their own alignment and every other listed label is centred: lcdGreaterSign
    // is right-aligned, lcdTimeSet11 left-aligned, and e.g. lcdVSet is Qt::AlignCenter.
    const Qt::Alignment expected =
        name == QLatin1String("lcdGreaterSign") ? (Qt::AlignRight | Qt::AlignVCenter)
        : name == QLatin1String("lcdTimeSet11") ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                : Qt::Alignment(Qt::AlignCenter);
    QCOMPARE(label->alignment(), expected);
}

// Checks each named action's text, icon, checkability and lack of a shortcut, then the fonts and
// fixed sizes of several labels and the status frame.
void TstTemplateWindowForm::actions()
{
    TemplateWindow w;
    const struct
    {
        const char *name, *text;
        bool checkable;
    } rows[] = {
        {"actionStart", "Start", false},     {"actionPause", "Pause", true},
        {"actionOptions", "Options", false}, {"actionClear", "Clear", false},
        {"actionExport", "Export", false},   {"actionClose", "Close", false},
        {"actionSaveImage", "Save", false},
    };
    // Only Pause is checkable among these rows.
    for (const auto &r : rows) {
        auto *a = w.findChild<QAction *>(QString::fromLatin1(r.name));
        // The failure message is the action's name, since the lookup can return null.
        QVERIFY2(a, r.name);
        QCOMPARE(a->text(), QString::fromLatin1(r.text));
        QCOMPARE(a->isCheckable(), r.checkable);
        QVERIFY2(!a->icon().isNull(), r.name);
        QVERIFY(a->shortcut().isEmpty());
    }
    // Fonts of the main readings and the title.
    for (const char *n : {"lcdMainTop", "lcdMain", "lcdMainBottom"}) {
        auto *l = w.findChild<QLabel *>(QString::fromLatin1(n));
        // The three main readings must all be bold at 12 points.
        QCOMPARE(l->font().pointSize(), 12);
        QVERIFY(l->font().bold());
    }
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("lcdTop1"))->font().bold());
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lcdMain"))->minimumWidth(), 120);
    auto *testing = w.findChild<QFrame *>(QStringLiteral("lcdTesting"));
    // Equal minimum and maximum pin the frame at 15 by 15 pixels.
    QCOMPARE(testing->minimumSize(), QSize(15, 15));
    QCOMPARE(testing->maximumSize(), QSize(15, 15));
    // Equal minimum and maximum widths pin these three sign labels at 30 pixels.
    for (const char *n : {"lcdGreaterSign", "lcdGreaterSign_2", "lcdGreaterSign_6"}) {
        auto *l = w.findChild<QLabel *>(QString::fromLatin1(n));
        QCOMPARE(l->minimumWidth(), 30);
        QCOMPARE(l->maximumWidth(), 30);
    }
}

// Checks the tool bar's style and the order of its entries, then shows the window at two widths to
// check that Close stays at the right end.
void TstTemplateWindowForm::toolBarOrderAndCloseAtRightEnd()
{
    TemplateWindow w;
    auto *bar = w.findChild<QToolBar *>(QStringLiteral("toolBarMain"));
    QCOMPARE(bar->iconSize(), QSize(16, 16));
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(!bar->isFloatable());

    const QList<QAction *> acts = bar->actions();
    QStringList order;
    // Separators are recorded as "|" and widget actions as "spacer", so the expected list can
    // state the layout of the bar in one line.
    for (QAction *a : acts) {
        if (a->isSeparator())
            order << QStringLiteral("|");
        else if (qobject_cast<QWidgetAction *>(a))
            order << QStringLiteral("spacer");
        else
            order << a->objectName();
    }
    // Index 6 of this list is actionExport, and the spacer sits just before actionClose at the
    // end.
    QCOMPARE(order,
             QStringList({"actionStart", "actionPause", "|", "actionOptions", "|", "actionClear",
                          "actionExport", "actionTestReport", "spacer", "actionClose"}));

    // Button geometry is only meaningful once the window is shown and exposed.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Two widths show that the gap grows with the window, so the spacer, not a fixed width, keeps
    // Close at the right.
    for (int width : {1100, 1400}) {
        w.resize(width, 750);
        // Resizes can be applied later by the window system, so the width is polled for up to 5
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(w.width(), width, 5000);
        QWidget *close = bar->widgetForAction(acts.last());
        QVERIFY(close);
        // Close sits at the right edge, far from the other buttons.
        QTRY_VERIFY_WITH_TIMEOUT(close->geometry().right() > bar->width() - 20, 5000);
        // acts[6] is actionExport, so Close must start more than 300 pixels past Export's right
        // edge.
        QVERIFY(close->geometry().left() > bar->widgetForAction(acts[6])->geometry().right() + 300);
    }
}

// Shows the window first because isVisible() is false for every tab bar until the window is on
// screen.
void TstTemplateWindowForm::tabBars()
{
    TemplateWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *tabWidget = w.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    auto *chart = w.findChild<QTabWidget *>(QStringLiteral("tabWidgetChart"));
    auto *tables = w.findChild<QTabWidget *>(QStringLiteral("tabWgTV"));
    // The outer and chart tab widgets hide their bars; only the table pane shows Live and Stored
    // tabs.
    QVERIFY(!tabWidget->tabBar()->isVisible());
    QVERIFY(!chart->tabBar()->isVisible());
    QVERIFY(tables->tabBar()->isVisible());
    QCOMPARE(tabWidget->tabPosition(), QTabWidget::North);
    QCOMPARE(tabWidget->tabText(0), QString());
    QCOMPARE(chart->tabText(0), QStringLiteral("Tab 1"));
    QCOMPARE(tables->count(), 2);
    QCOMPARE(tables->tabText(0), QStringLiteral("Live"));
    QCOMPARE(tables->tabText(1), QStringLiteral("Stored"));
    for (QTabWidget *t : {tabWidget, chart, tables})
        QCOMPARE(t->currentIndex(), 0);

    // The splitter gives the chart pane about twice the panel's width.
    auto *splitter = w.findChild<QSplitter *>(QStringLiteral("splitterMain"));
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(splitter->count(), 2);
    const QList<int> sizes = splitter->sizes();
    // Only the chart pane being wider is checked; the failure message prints both sizes.
    QVERIFY2(sizes[1] > sizes[0], qPrintable(QString("%1 %2").arg(sizes[0]).arg(sizes[1])));
}

// Checks the eight stored-mode buttons, whose StoredMode property must equal their position in the
// list (IR 0 to RES 7), and that they behave as one exclusive group.
void TstTemplateWindowForm::storedModeButtons()
{
    TemplateWindow w;
    const char *const names[] = {"btnStoredIR",   "btnStoredTime", "btnStoredPI",   "btnStoredDAR",
                                 "btnStoredCOMP", "btnStoredCAP",  "btnStoredVOLT", "btnStoredRES"};
    const char *const texts[] = {"IR", "TIME", "PI", "DAR", "COMP", "CAP", "VOLT", "RES"};
    QList<QPushButton *> buttons;
    // The bound of 8 matches the length of both name arrays, which must stay in step.
    for (int i = 0; i < 8; ++i) {
        auto *b = w.findChild<QPushButton *>(QString::fromLatin1(names[i]));
        QVERIFY2(b, names[i]);
        QCOMPARE(b->text(), QString::fromLatin1(texts[i]));
        QCOMPARE(b->property("StoredMode").toInt(), i);
        QVERIFY(b->isCheckable());
        // Auto-exclusive buttons uncheck their checkable siblings when one is checked, which
        // checkedCount() relies on below.
        QVERIFY(b->autoExclusive());
        QVERIFY(!b->autoRepeat());
        // At least the form's 20; more where the text needs it.
        QVERIFY(b->minimumWidth() >= 20);
        buttons << b;
    }
    // Counts checked buttons so each check can require exactly one.
    auto checkedCount = [&buttons] {
        int n = 0;
        for (QPushButton *b : buttons)
            n += b->isChecked() ? 1 : 0;
        return n;
    };
    // IR starts checked and is the only one.
    QVERIFY(buttons[0]->isChecked());
    QCOMPARE(checkedCount(), 1);

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Index 1 is the "Stored" tab, as checked in tabBars().
    w.findChild<QTabWidget *>(QStringLiteral("tabWgTV"))->setCurrentIndex(1);
    // buttons[5] is CAP; after the click exactly one button is checked, so IR lost its check.
    QTest::mouseClick(buttons[5], Qt::LeftButton);
    QVERIFY(buttons[5]->isChecked());
    QCOMPARE(checkedCount(), 1);
}

// Both table views must have models, and the live table has fixed headers, row selection and set
// widths.
void TstTemplateWindowForm::liveTableHeader()
{
    TemplateWindow w;
    auto *tv = w.findChild<QTableView *>(QStringLiteral("tv1"));
    QVERIFY(tv->model());
    QVERIFY(w.findChild<QTableView *>(QStringLiteral("tvStored"))->model());
    // Header clicks and sorting are both off, so the live rows keep their order.
    QVERIFY(!tv->horizontalHeader()->sectionsClickable());
    QVERIFY(!tv->isSortingEnabled());
    QCOMPARE(tv->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(tv->horizontalHeader()->defaultAlignment(), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(tv->minimumWidth(), 400);
    // Column 1 is set to 160 pixels, beside the 400-pixel minimum width of the whole view.
    QCOMPARE(tv->columnWidth(1), 160);
}

// Asks for a size far below the content and expects the window to stay at least 1000 by 600.
void TstTemplateWindowForm::cannotShrinkBelowContent()
{
    TemplateWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The request of 300 by 200 should be limited by the layouts' minimum sizes.
    w.resize(300, 200);
    // A short wait lets the resize be processed before the size is read.
    QTest::qWait(50);
    QVERIFY2(w.width() >= 1000 && w.height() >= 600,
             qPrintable(QString("%1x%2").arg(w.width()).arg(w.height())));
}

QTEST_MAIN(TstTemplateWindowForm)
#include "tst_templatewindowform.moc"
