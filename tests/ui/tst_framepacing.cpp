// The main window's frame clock: a burst of readings is painted, replotted and
// scrolled once per frame, the panel shows the newest reading of the burst,
// a repeated style is not re-applied per reading, and the "No." column is
// wide enough for every row number.
#include "datamodel.h"
#include "recordfactory.h"
#include "templatewindow.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QTableView>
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

QTEST_MAIN(TstFramePacing)
#include "tst_framepacing.moc"
