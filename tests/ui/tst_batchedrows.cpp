// Table views that take new rows once per frame: whatever the view shows is
// the model's rows, in order, row for row; appended rows reach it at the next
// frame, also a lone reading with nothing after it; removals, a clear and a
// switch of model reach it at once, so no removed row is ever shown. A stream
// is shown less often, in the tables and in the plot.
#include "batchedrowsproxy.h"
#include "datamodel.h"
#include "recordfactory.h"
#include "templatewindow.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace rf;

Q_DECLARE_METATYPE(QSharedPointer<DMMData>)

namespace {

constexpr int WaitMs = 10000;

// A list of numbers, each shown in two columns (n and n * 10), that can
// grow, shrink and be reset anywhere.
class NumberModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_numbers.size();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_numbers.size())
            return QVariant();
        const int n = m_numbers.at(index.row());
        return index.column() == 0 ? n : n * 10;
    }
    void insert(int at, const QList<int> &numbers)
    {
        beginInsertRows(QModelIndex(), at, at + numbers.size() - 1);
        for (int i = 0; i < numbers.size(); ++i)
            m_numbers.insert(at + i, numbers.at(i));
        endInsertRows();
    }
    void append(const QList<int> &numbers) { insert(m_numbers.size(), numbers); }
    void remove(int first, int last)
    {
        beginRemoveRows(QModelIndex(), first, last);
        m_numbers.erase(m_numbers.begin() + first, m_numbers.begin() + last + 1);
        endRemoveRows();
    }
    void reset(const QList<int> &numbers)
    {
        beginResetModel();
        m_numbers = numbers;
        endResetModel();
    }

private:
    QList<int> m_numbers;
};

QList<int> numbers(int from, int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list << from + i;
    return list;
}

// Every row the view's model shows is the source's row of the same number,
// cell for cell; the first mismatch, or "".
QString mismatch(const QAbstractItemModel &shown, const QAbstractItemModel &source)
{
    if (shown.rowCount() > source.rowCount())
        return QStringLiteral("%1 rows shown of %2").arg(shown.rowCount()).arg(source.rowCount());
    if (shown.columnCount() != source.columnCount())
        return QStringLiteral("%1 columns shown of %2")
            .arg(shown.columnCount())
            .arg(source.columnCount());
    for (int r = 0; r < shown.rowCount(); ++r)
        for (int c = 0; c < shown.columnCount(); ++c)
            if (shown.index(r, c).data() != source.index(r, c).data())
                return QStringLiteral("row %1 column %2: \"%3\" shown, \"%4\" held")
                    .arg(r)
                    .arg(c)
                    .arg(shown.index(r, c).data().toString(), source.index(r, c).data().toString());
    return QString();
}

void deliverLive(TemplateWindow &w, QSharedPointer<DMMData> record)
{
    QVERIFY(QMetaObject::invokeMethod(&w, "updateLiveData", Qt::DirectConnection,
                                      Q_ARG(QSharedPointer<DMMData>, record)));
}

// Delivers `count` live IR readings numbered from `first` (value 1000 + n,
// time at(n)); returns the number after the last.
int deliverReadings(TemplateWindow &w, int first, int count)
{
    for (int n = first; n < first + count; ++n)
        deliverLive(w, ir(1000 + n, mohm(), at(n)));
    return first + count;
}

QAbstractItemModel *shownModel(QTableView *view)
{
    auto *rows = qobject_cast<BatchedRowsProxy *>(view->model());
    return rows ? rows->sourceModel() : nullptr;
}

// A main window on screen, at a size that shows a few dozen rows, and its
// live table view.
struct ShownWindow
{
    ShownWindow()
    {
        window.resize(1000, 700);
        window.show();
        view = window.findChild<QTableView *>(QStringLiteral("tv1"));
    }
    [[nodiscard]] bool exposed() { return QTest::qWaitForWindowExposed(&window) && view; }

    TemplateWindow window;
    QTableView *view = nullptr;
};

} // namespace

class TstBatchedRows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void changeReachesViewAtOnce_data();
    void changeReachesViewAtOnce();
    void waitingIsToldOncePerBatch();
    void sourceGoneShowsNothing();
    void windowShowsEveryRowInOrder_data();
    void windowShowsEveryRowInOrder();
    void clearWithRowsWaitingShowsNoStaleRow();
    void modeSwitchWithRowsWaiting();
    void streamIsShownLessOftenThanSingleRows_data();
    void streamIsShownLessOftenThanSingleRows();
    void plotFollowsATrickle();
};

void TstBatchedRows::init()
{
    qRegisterMetaType<QSharedPointer<DMMData>>();
}

void TstBatchedRows::changeReachesViewAtOnce_data()
{
    // Five rows shown (0..4) and three waiting (100..102) when the change
    // comes; `shown` is the number of rows the view has right after it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("shown");
    QTest::newRow("clear") << "remove" << 0 << 7 << 0;
    QTest::newRow("remove shown rows") << "remove" << 1 << 2 << 3;
    QTest::newRow("remove across shown and waiting") << "remove" << 4 << 5 << 4;
    QTest::newRow("remove waiting rows") << "remove" << 6 << 7 << 5;
    QTest::newRow("insert among shown rows") << "insert" << 1 << 2 << 7;
    QTest::newRow("insert among waiting rows") << "insert" << 6 << 7 << 5;
    QTest::newRow("reset") << "reset" << 0 << 3 << 4;
}

void TstBatchedRows::changeReachesViewAtOnce()
{
    QFETCH(QString, change);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, shown);
    NumberModel source;
    BatchedRowsProxy proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView view;
    view.setModel(&proxy);
    view.resize(300, 400);
    view.show();
    proxy.setSourceModel(&source);
    source.append(numbers(0, 5));
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(proxy.flush(), 5);
    source.append(numbers(100, 3));
    QCOMPARE(proxy.rowCount(), 5);
    QCOMPARE(proxy.waitingRows(), 3);

    if (change == "remove")
        source.remove(first, last);
    else if (change == "insert")
        source.insert(first, numbers(500, last - first + 1));
    else
        source.reset(numbers(900, last - first + 1));
    QCOMPARE(proxy.rowCount(), shown);
    QCOMPARE(view.verticalHeader()->count(), shown);
    QCOMPARE(mismatch(proxy, source), QString());

    proxy.flush();
    QCOMPARE(proxy.rowCount(), source.rowCount());
    QCOMPARE(view.verticalHeader()->count(), source.rowCount());
    QCOMPARE(mismatch(proxy, source), QString());
    QCOMPARE(proxy.flush(), 0);
}

void TstBatchedRows::waitingIsToldOncePerBatch()
{
    NumberModel source;
    BatchedRowsProxy proxy;
    proxy.setSourceModel(&source);
    QSignalSpy waiting(&proxy, &BatchedRowsProxy::rowsWaiting);
    for (int i = 0; i < 4; ++i)
        source.append({i});
    QCOMPARE(waiting.count(), 1);
    proxy.flush();
    source.append({9});
    QCOMPARE(waiting.count(), 2);
    // Rows that leave before they are shown: the next row is a new batch.
    source.remove(4, 4);
    source.append({10});
    QCOMPARE(waiting.count(), 3);
    // A row inserted among the shown ones is shown at once and waits for
    // nothing.
    proxy.flush();
    source.insert(0, {-1});
    QCOMPARE(waiting.count(), 3);
    QCOMPARE(proxy.rowCount(), source.rowCount());
}

void TstBatchedRows::sourceGoneShowsNothing()
{
    auto *source = new NumberModel;
    BatchedRowsProxy proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView view;
    view.setModel(&proxy);
    proxy.setSourceModel(source);
    source->append(numbers(0, 3));
    proxy.flush();
    source->append(numbers(3, 2));
    delete source;
    QCOMPARE(proxy.sourceModel(), nullptr);
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(proxy.columnCount(), 0);
    QCOMPARE(proxy.flush(), 0);
    QCOMPARE(view.verticalHeader()->count(), 0);
}

void TstBatchedRows::windowShowsEveryRowInOrder_data()
{
    // Readings delivered within one pass of the event loop each, the window
    // left to show them before the next burst. A single reading with none
    // after it must show too.
    QTest::addColumn<QList<int>>("bursts");
    QTest::newRow("1") << QList<int>{1};
    QTest::newRow("5") << QList<int>{5};
    QTest::newRow("1000") << QList<int>{1000};
    QTest::newRow("3, 1, 200, 1") << QList<int>{3, 1, 200, 1};
}

void TstBatchedRows::windowShowsEveryRowInOrder()
{
    QFETCH(QList<int>, bursts);
    ShownWindow shown;
    QVERIFY(shown.exposed());
    TemplateWindow &w = shown.window;
    QTableView *view = shown.view;
    DataModel *model = w.currentLiveModel();
    QCOMPARE(shownModel(view), model);

    int delivered = 0;
    for (int burst : bursts) {
        delivered = deliverReadings(w, delivered, burst);
        QCOMPARE(model->rowCount(), delivered);
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), delivered, WaitMs);
        QCOMPARE(mismatch(*view->model(), *model), QString());
        for (int r = 0; r < delivered; ++r) {
            QCOMPARE(view->model()->index(r, 0).data().toInt(), r + 1);
            QCOMPARE(model->getMainValue(r).toString(), QString::number(1000 + r) + ' ' + mohm());
        }
        // The view follows the newest row.
        QScrollBar *bar = view->verticalScrollBar();
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), WaitMs);
    }
}

void TstBatchedRows::clearWithRowsWaitingShowsNoStaleRow()
{
    ShownWindow shown;
    QVERIFY(shown.exposed());
    TemplateWindow &w = shown.window;
    QTableView *view = shown.view;
    DataModel *model = w.currentLiveModel();
    deliverReadings(w, 0, 50);
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 50, WaitMs);
    // Twenty more that the view has not taken yet, then the table is
    // cleared before the next frame.
    deliverReadings(w, 50, 20);
    QCOMPARE(view->model()->rowCount(), 50);
    model->clear();
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(view->verticalHeader()->count(), 0);
    QTest::qWait(200);
    QCOMPARE(view->model()->rowCount(), 0);

    for (int i = 0; i < 3; ++i)
        deliverLive(w, ir(7000 + i, mohm(), at(i)));
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 3, WaitMs);
    QCOMPARE(mismatch(*view->model(), *model), QString());
    QCOMPARE(model->getMainValue(0).toString(), "7000 " + mohm());
    QCOMPARE(view->model()->index(2, 0).data().toInt(), 3);
}

void TstBatchedRows::modeSwitchWithRowsWaiting()
{
    ShownWindow shown;
    QVERIFY(shown.exposed());
    TemplateWindow &w = shown.window;
    QTableView *view = shown.view;
    DataModel *irModel = w.currentLiveModel();
    deliverReadings(w, 0, 10);
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 10, WaitMs);
    deliverReadings(w, 10, 5);

    // Another mode: its table takes the view at once, none of the IR rows
    // stay; its new row follows at the next frame.
    deliverLive(w, timed());
    DataModel *timeModel = w.currentLiveModel();
    QVERIFY(timeModel != irModel);
    QCOMPARE(shownModel(view), timeModel);
    QCOMPARE(view->model()->rowCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 1, WaitMs);
    QCOMPARE(mismatch(*view->model(), *timeModel), QString());

    // Back to IR: every IR row at once, those that were waiting included,
    // then the new one.
    deliverLive(w, ir(1015, mohm(), at(15)));
    QCOMPARE(shownModel(view), irModel);
    QCOMPARE(view->model()->rowCount(), 15);
    QCOMPARE(mismatch(*view->model(), *irModel), QString());
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 16, WaitMs);
    QCOMPARE(mismatch(*view->model(), *irModel), QString());
}

// Rows arriving by the dozen a frame are shown a few times a second, and the
// plot follows them a few times a second; a lone reading after them is shown
// at the frame rate again. What a stream left waiting is shown without any
// further reading. The table's wait also grows with the time a showing
// takes, so only its lower bound is checked, and the lone reading gets a few
// tries on a machine that is slow at that moment.
void TstBatchedRows::streamIsShownLessOftenThanSingleRows_data()
{
    QTest::addColumn<bool>("plot");
    QTest::newRow("table") << false;
    QTest::newRow("plot") << true;
}

void TstBatchedRows::streamIsShownLessOftenThanSingleRows()
{
    QFETCH(bool, plot);
    ShownWindow shown;
    QVERIFY(shown.exposed());
    TemplateWindow &w = shown.window;
    QTableView *view = shown.view;
    const QCPAxis *keys = w.plots().first()->xAxis;
    int delivered = 0;
    // Whether the part shows every reading delivered so far.
    const auto showsAll = [&] {
        if (!plot)
            return view->model()->rowCount() == delivered;
        const double newest = QCPAxisTickerDateTime::dateTimeToKey(at(delivered - 1));
        return keys->range().upper >= newest;
    };
    const auto intervalMs = [&] { return plot ? w.plotIntervalMs() : w.tableIntervalMs(); };
    const int streamMs =
        plot ? TemplateWindow::StreamPlotIntervalMs : TemplateWindow::StreamTableIntervalMs;

    delivered = deliverReadings(w, delivered, 10);
    // Watched closely, so that the next readings come right after the showing.
    QElapsedTimer watch;
    watch.start();
    while (!showsAll() && watch.elapsed() < WaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QVERIFY2(showsAll(), "the stream was not shown");
    QVERIFY2(intervalMs() >= streamMs, qPrintable(QString::number(intervalMs())));
    // These wait for the stream's interval, then show with nothing after them.
    delivered = deliverReadings(w, delivered, 3);
    QTRY_VERIFY_WITH_TIMEOUT(showsAll(), WaitMs);

    bool frameRate = false;
    for (int attempt = 0; attempt < 5 && !frameRate; ++attempt) {
        QTest::qWait(streamMs * 2);
        delivered = deliverReadings(w, delivered, 1);
        QTRY_VERIFY_WITH_TIMEOUT(showsAll(), WaitMs);
        frameRate = intervalMs() < streamMs;
    }
    QVERIFY2(frameRate, qPrintable(QString::number(intervalMs())));
    QCOMPARE(mismatch(*view->model(), *w.currentLiveModel()), QString());
}

// A burst, then two readings a frame: the plot, which takes turns with a
// table shown less often, must still follow them while they come, not only
// once they stop.
void TstBatchedRows::plotFollowsATrickle()
{
    ShownWindow shown;
    QVERIFY(shown.exposed());
    TemplateWindow &w = shown.window;
    const QCPAxis *keys = w.plots().first()->xAxis;
    constexpr int Steps = 40;
    int delivered = 0;
    // A burst first, which sets the stream intervals.
    delivered = deliverReadings(w, delivered, 10);
    for (int step = 0; step < Steps; ++step) {
        delivered = deliverReadings(w, delivered, 2);
        QTest::qWait(TemplateWindow::FrameIntervalMs + 4);
    }
    // Checked before anything else runs: the plot has followed the trickle
    // to its last few readings.
    const double followed = QCPAxisTickerDateTime::dateTimeToKey(at(delivered - 8));
    QVERIFY2(keys->range().upper >= followed,
             qPrintable(QStringLiteral("the plot shows up to %1, the trickle is at %2")
                            .arg(keys->range().upper, 0, 'f', 0)
                            .arg(followed, 0, 'f', 0)));
}

QTEST_MAIN(TstBatchedRows)
#include "tst_batchedrows.moc"
