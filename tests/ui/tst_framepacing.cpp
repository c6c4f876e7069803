// The main window's frame clock: a burst of readings is painted, replotted and
// scrolled once per frame, the panel shows the newest reading of the burst,
// a repeated style is not re-applied per reading, and the "No." column is
// wide enough for every row number. The parts that keep a frame cheap: tab
// widgets that do not repaint whole when a page's contents change, and row
// headers that are not measured again for every row.
#include "datamodel.h"
#include "recordfactory.h"
#include "tabrelayoutfilter.h"
#include "templatewindow.h"
#include "uniformheaderview.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace rf;

Q_DECLARE_METATYPE(QSharedPointer<DMMData>)

namespace {

constexpr int WaitMs = 10000;

// Counts the events of one type a widget receives.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type) : m_type(type)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

void deliverLive(TemplateWindow &w, QSharedPointer<DMMData> record)
{
    QVERIFY(QMetaObject::invokeMethod(&w, "updateLiveData", Qt::DirectConnection,
                                      Q_ARG(QSharedPointer<DMMData>, record)));
}

// Counts the paints that cover the whole of a widget.
class WholePaintCounter : public QObject
{
public:
    explicit WholePaintCounter(QWidget *watched) : m_watched(watched)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // (QRegion::contains() only tells whether the two overlap.)
        if (event->type() == QEvent::Paint &&
            (QRegion(m_watched->rect()) - static_cast<QPaintEvent *>(event)->region()).isEmpty())
            ++count;
        return false;
    }

private:
    QWidget *m_watched;
};

// Rows whose header carries no data, as the measurement tables' rows.
class BlankRowHeaders : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }
    QVariant headerData(int, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant("column")
                                                                        : QVariant();
    }
    void setRowCount(int rows)
    {
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows(QModelIndex(), rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }

private:
    int m_rows = 0;
};

// Lets posted layout requests and paints happen.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

} // namespace

class TstFramePacing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void burstIsPaintedOncePerFrame();
    void readingsInManyPassesPaintAtFrameRate();
    void repeatedStyleIsNotReapplied_data();
    void repeatedStyleIsNotReapplied();
    void numberColumnShowsMillionWhole_data();
    void numberColumnShowsMillionWhole();
    void tabWidgetFollowsWhatItPlaces_data();
    void tabWidgetFollowsWhatItPlaces();
    void pageTextChangeDoesNotRepaintTabWidgetWhole();
    void rowHeaderHintMatchesMeasuredOne_data();
    void rowHeaderHintMatchesMeasuredOne();
};

void TstFramePacing::init()
{
    qRegisterMetaType<QSharedPointer<DMMData>>();
}

void TstFramePacing::burstIsPaintedOncePerFrame()
{
    TemplateWindow w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(100);
    auto *plot = w.findChild<QCustomPlot *>(QStringLiteral("plot1"));
    auto *main = w.findChild<QLabel *>(QStringLiteral("lcdMain"));
    auto *view = w.findChild<QTableView *>(QStringLiteral("tv1"));
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    EventCounter panelPaints(main, QEvent::Paint);
    EventCounter tablePaints(view->viewport(), QEvent::Paint);

    // Two hundred readings within one pass of the event loop.
    const int burst = 200;
    for (int i = 0; i < burst; ++i)
        deliverLive(w, ir(1000 + i, mohm(), at(i)));
    QCOMPARE(w.currentLiveModel()->rowCount(), burst);
    QCOMPARE(plot->graph(0)->dataCount(), burst);
    QCOMPARE(replots.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(main->text(), QString("1199 " + mohm()), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(replots.count() >= 1 && panelPaints.count >= 1, WaitMs);
    QTest::qWait(200);
    // One frame did the work; a few more may follow for the relayout that
    // the panel's new texts cause, and a loaded machine may add an expose or
    // two. Painting per reading would give about one paint per reading.
    const int fewPaints = burst / 10;
    QVERIFY2(replots.count() <= fewPaints, qPrintable(QString::number(replots.count())));
    QVERIFY2(panelPaints.count <= fewPaints, qPrintable(QString::number(panelPaints.count)));
    QVERIFY2(tablePaints.count <= fewPaints, qPrintable(QString::number(tablePaints.count)));
    // The table was brought to its last row.
    QTRY_COMPARE_WITH_TIMEOUT(view->rowAt(view->viewport()->height() - 2) + 0 >= burst - 2, true,
                              WaitMs);
}

void TstFramePacing::readingsInManyPassesPaintAtFrameRate()
{
    TemplateWindow w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(100);
    auto *plot = w.findChild<QCustomPlot *>(QStringLiteral("plot1"));
    auto *view = w.findChild<QTableView *>(QStringLiteral("tv1"));
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    EventCounter panelPaints(w.findChild<QLabel *>(QStringLiteral("lcdMain")), QEvent::Paint);
    EventCounter tablePaints(view->viewport(), QEvent::Paint);
    EventCounter plotPaints(plot, QEvent::Paint);

    // Each reading in a pass of its own, as fast as the passes go: the window
    // paints no more often than once per frame interval, however many passes
    // that interval holds.
    const int readings = 120;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < readings; ++i) {
        deliverLive(w, ir(1000 + i, mohm(), at(i)));
        QCoreApplication::processEvents();
    }
    // A few more than the elapsed frames: relayout and expose paints on a
    // loaded machine.
    const qint64 frames = clock.elapsed() / TemplateWindow::FrameIntervalMs + 8;
    const QString counts = QStringLiteral("frames %1, replots %2, paints %3/%4/%5")
                               .arg(frames)
                               .arg(replots.count())
                               .arg(panelPaints.count)
                               .arg(tablePaints.count)
                               .arg(plotPaints.count);
    QVERIFY2(replots.count() <= frames, qPrintable(counts));
    QVERIFY2(panelPaints.count <= frames, qPrintable(counts));
    QVERIFY2(tablePaints.count <= frames, qPrintable(counts));
    QVERIFY2(plotPaints.count <= frames, qPrintable(counts));
    QTRY_COMPARE_WITH_TIMEOUT(w.findChild<QLabel *>(QStringLiteral("lcdMain"))->text(),
                              QString("1119 " + mohm()), WaitMs);
}

void TstFramePacing::repeatedStyleIsNotReapplied_data()
{
    QTest::addColumn<QSharedPointer<DMMData>>("record");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("style");
    QTest::newRow("testing indicator") << QSharedPointer<DMMData>(ir()) << QString("lcdTesting")
                                       << QString("background-color:#ff0000");
    QTest::newRow("COMP pass") << QSharedPointer<DMMData>(comp(2)) << QString("lcdRight21")
                               << QString("color:#00ff00");
    QTest::newRow("COMP fail") << QSharedPointer<DMMData>(comp(1)) << QString("lcdRight21")
                               << QString("color:#ff0000");
}

void TstFramePacing::repeatedStyleIsNotReapplied()
{
    QFETCH(QSharedPointer<DMMData>, record);
    QFETCH(QString, label);
    QFETCH(QString, style);
    record->testing = true;
    TemplateWindow w;
    auto *widget = w.findChild<QWidget *>(label);
    QVERIFY(widget);
    EventCounter restyles(widget, QEvent::StyleChange);
    for (int i = 0; i < 20; ++i)
        w.updateDataToDisplay(record);
    QCOMPARE(widget->styleSheet(), style);
    QCOMPARE(restyles.count, 1);

    // A change of style is still applied.
    auto plain = ir();
    plain->testing = false;
    w.updateDataToDisplay(plain);
    QCOMPARE(widget->styleSheet(), QString());
    QCOMPARE(restyles.count, 2);
}

void TstFramePacing::numberColumnShowsMillionWhole_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("live") << QString("tv1");
    QTest::newRow("stored") << QString("tvStored");
}

void TstFramePacing::numberColumnShowsMillionWhole()
{
    QFETCH(QString, table);
    TemplateWindow w;
    w.show();
    auto *view = w.findChild<QTableView *>(table);
    QVERIFY(view);
    // The item delegate keeps a margin on either side of the text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = view->columnWidth(0) - 2 * margin;
    const QFontMetrics metrics(view->font());
    const QString number = QStringLiteral("1000000");
    QCOMPARE(metrics.elidedText(number, view->textElideMode(), room), number);
    QVERIFY(metrics.horizontalAdvance(number) <= room);
}

void TstFramePacing::tabWidgetFollowsWhatItPlaces_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("tab bar hidden") << QString("hide bar");
    QTest::newRow("tab bar shown") << QString("show bar");
}

// What the tab widget itself places still follows every change, with the
// filter installed: its stack fills the room the tab bar leaves.
void TstFramePacing::tabWidgetFollowsWhatItPlaces()
{
    QFETCH(QString, change);
    QWidget top;
    auto *layout = new QVBoxLayout(&top);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);
    auto *page = new QWidget;
    auto *label = new QLabel(QStringLiteral("0"), page);
    (new QVBoxLayout(page))->addWidget(label);
    tabs->addTab(page, QStringLiteral("Live"));
    tabs->addTab(new QWidget, QStringLiteral("Stored"));
    if (change == QLatin1String("show bar"))
        tabs->tabBar()->hide();
    TabRelayoutFilter::install(tabs);
    top.resize(400, 300);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    settle();
    // A page change first, absorbed by the filter.
    label->setText(QStringLiteral("12345.678"));
    settle();

    // Showing or hiding the bar reaches the tab widget only as a layout request.
    tabs->tabBar()->setVisible(change == QLatin1String("show bar"));
    settle();

    const QTabBar *bar = tabs->tabBar();
    QCOMPARE(bar->size(), bar->isVisible() ? bar->sizeHint().boundedTo(tabs->size()) : bar->size());
    // The page stack reaches the tab widget's frame on the side away from
    // the bar, and meets the bar (no gap the height of a bar) when it is
    // visible.
    const QRect pane = page->parentWidget()->geometry();
    QVERIFY(!bar->isVisible() || !bar->geometry().intersects(pane));
    if (bar->isVisible())
        QVERIFY2(pane.top() >= bar->geometry().bottom() &&
                     pane.top() - bar->geometry().bottom() < bar->height(),
                 qPrintable(QStringLiteral("pane top %1, bar bottom %2")
                                .arg(pane.top())
                                .arg(bar->geometry().bottom())));
    else
        QVERIFY2(pane.top() < bar->sizeHint().height(),
                 qPrintable(QStringLiteral("pane top %1").arg(pane.top())));
    QVERIFY(tabs->width() - pane.right() < 10);
}

// A page whose label shows a new text on every frame repaints that label,
// not the whole tab widget.
void TstFramePacing::pageTextChangeDoesNotRepaintTabWidgetWhole()
{
    QWidget top;
    // The window's own least size is set, as the main window's is, so a
    // growing label does not change it.
    top.setMinimumSize(600, 400);
    auto *layout = new QVBoxLayout(&top);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);
    auto *page = new QWidget;
    auto *label = new QLabel(QStringLiteral("0"), page);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(label);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("Live"));
    TabRelayoutFilter::install(tabs);
    auto *filter = tabs->findChild<TabRelayoutFilter *>();
    QVERIFY(filter);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    settle();
    WholePaintCounter whole(tabs);
    EventCounter labelPaints(label, QEvent::Paint);
    const int absorbedBefore = filter->absorbed();
    for (int i = 0; i < 10; ++i) {
        label->setText(QString(i + 2, QLatin1Char('8')));
        settle();
    }
    QVERIFY2(labelPaints.count >= 10, qPrintable(QString::number(labelPaints.count)));
    QCOMPARE(whole.count, 0);
    // The label's new texts asked for a new layout, and the tab widget was
    // left out of it.
    QVERIFY(filter->absorbed() > absorbedBefore);
    // The label still gets the room its longer text asks for.
    QVERIFY(label->width() >= label->sizeHint().width());
}

void TstFramePacing::rowHeaderHintMatchesMeasuredOne_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pointSize"); // 0: the default font
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one row") << 1 << 0;
    QTest::newRow("many rows") << 5000 << 0;
    QTest::newRow("many rows, larger font") << 5000 << 30;
    QTest::newRow("one row, larger font") << 1 << 30;
}

// The kept size hint is the one a plain header measures, also after rows
// come and go and after the font changes.
void TstFramePacing::rowHeaderHintMatchesMeasuredOne()
{
    QFETCH(int, rows);
    QFETCH(int, pointSize);
    BlankRowHeaders model;
    UniformHeaderView uniform(Qt::Vertical);
    QHeaderView plain(Qt::Vertical);
    uniform.setModel(&model);
    plain.setModel(&model);
    model.setRowCount(1);
    QCOMPARE(uniform.sizeHint(), plain.sizeHint());
    const QSize oneRowHint = plain.sizeHint();
    model.setRowCount(rows);
    if (pointSize > 0) {
        QFont font = uniform.font();
        font.setPointSize(pointSize);
        uniform.setFont(font);
        plain.setFont(font);
    }
    QCOMPARE(uniform.sizeHint(), plain.sizeHint());
    if (pointSize > 0 && rows > 0)
        QVERIFY(uniform.sizeHint().height() > oneRowHint.height());
    model.setRowCount(0);
    QCOMPARE(uniform.sizeHint(), plain.sizeHint());
}

QTEST_MAIN(TstFramePacing)
#include "tst_framepacing.moc"
