// The chart area: one point per recorded reading in its base unit, one
// series and axis per quantity, paging, the fill switch, saving the bitmap
// and enlarging over the form.

#include "consoledialogs.h"
#include "consoleplotinclude.h"
#include "readingchart.h"
#include "readingquantity.h"
#include "readingrecorder.h"
#include "readingtable.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace {

// One message captured by AnsweredDialogs, kept so a test can check how many reports an action
// produced, with their text and icon.
struct Message
{
    QString title;
    QString text;
    ConsoleDialogs::Icon icon;
};

// Scripted dialogs for the chart: every message is appended to messages, every confirmation
// answers yes, a file request returns an empty name and a preview does nothing, so no test waits
// on input.
struct AnsweredDialogs : ConsoleDialogs
{
    QList<Message> messages;
    AnsweredDialogs()
    {
        // The lambda captures this; each test declares the dialogs before the chart, so they are
        // destroyed after it.
        message = [this](const QString &title, const QString &text, Icon icon) {
            messages.append({title, text, icon});
        };
        confirm = [](const QString &, const QString &) { return true; };
        fileName = [](const FileRequest &) { return QString(); };
        preview = [](DataReport &) {};
    }
};

// Finds a descendant of w by object name; findChild searches recursively by default and returns
// null when nothing matches, which several tests check with QVERIFY before use.
template <typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

} // namespace

class TestChart : public QObject
{
    Q_OBJECT
private slots:
    // Each _data slot fills a QTest table; the slot of the same name without _data then runs once
    // per row.
    void displayCounts_data();
    void displayCounts();
    void quantity_data();
    void quantity();
    void engineering_data();
    void engineering();
    void plotsRecordedReadings();
    void quantitiesKeepTheirOwnAxes();
    void overRangeIsAMarkerAtTheTop();
    void deleteGraphicDropsTheQuantities();
    void pagesByMaxrecord();
    void deleteGraphicEmpties();
    void fillShowsOneSeries();
    void savesBitmapUnderPattern();
    void saveFailureIsNotReportedAsSaved();
    void enlargeAndRestore();
};

// Rows for ReadingChart::displayCounts: the digits are read as one integer with the separator
// dropped, so "19.05" gives 1905 and "-0.512" gives -512; any L, an empty text or a lone sign is
// refused.
void TestChart::displayCounts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("counts");
    QTest::newRow("point") << "19.05" << true << 1905;
    QTest::newRow("negative") << "-0.512" << true << -512;
    QTest::newRow("comma separator") << "1,234" << true << 1234;
    QTest::newRow("no separator") << "5000" << true << 5000;
    // A trailing separator adds no digit: "9." gives 9.
    QTest::newRow("trailing point") << "9." << true << 9;
    QTest::newRow("overload") << "LL" << false << 0;
    QTest::newRow("partly overload") << "1L" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
}

// counts is compared only when the call succeeds, so what is written to got on a refusal is not
// tested.
void TestChart::displayCounts()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(int, counts);
    int got = 0;
    QCOMPARE(ReadingChart::displayCounts(value, &got), ok);
    if (ok)
        QCOMPARE(got, counts);
}

// Rows for ReadingQuantity::parse: the value is scaled by the unit's prefix into the base unit,
// e.g. "22.63" in "MΩ" becomes 22.63e6 in "Ω" and "-12.5" in "mV" becomes -12.5e-3 V. Over-range
// texts become OverRange and unreadable ones None, both keeping the base unit.
void TestChart::quantity_data()
{
    // Built from the code point U+03A9, the Greek capital omega, so the rows do not rest on the
    // source encoding.
    const QString ohm(QChar(0x03A9));
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("base");
    QTest::addColumn<QString>("baseUnit");
    // Kinds are compared as int because the kind column is an int column.
    const int num = int(ReadingQuantity::Kind::Number);
    const int over = int(ReadingQuantity::Kind::OverRange);
    const int none = int(ReadingQuantity::Kind::None);
    QTest::newRow("megohm") << "22.63"
                            << "M" + ohm << num << 22.63e6 << ohm;
    QTest::newRow("gigohm") << "1.46"
                            << "G" + ohm << num << 1.46e9 << ohm;
    QTest::newRow("teraohm") << "2.0"
                             << "T" + ohm << num << 2.0e12 << ohm;
    QTest::newRow("kilohm") << "850"
                            << "k" + ohm << num << 850e3 << ohm;
    QTest::newRow("ohm") << "0.512" << ohm << num << 0.512 << ohm;
    QTest::newRow("volt") << "230.0"
                          << "V" << num << 230.0 << "V";
    QTest::newRow("negative millivolt") << "-12.5"
                                        << "mV" << num << -12.5e-3 << "V";
    // The Greek mu, the micro sign and a plain u are all accepted as the micro prefix.
    QTest::newRow("micro sign mu") << "3.3" << QString(QChar(0x03BC)) + "A" << num << 3.3e-6 << "A";
    QTest::newRow("micro sign") << "3.3" << QString(QChar(0x00B5)) + "A" << num << 3.3e-6 << "A";
    QTest::newRow("micro as u") << "3.3"
                                << "uA" << num << 3.3e-6 << "A";
    QTest::newRow("nanofarad") << "47"
                               << "nF" << num << 47e-9 << "F";
    QTest::newRow("picofarad") << "100"
                               << "pF" << num << 100e-12 << "F";
    QTest::newRow("kilohertz") << "1.000"
                               << "kHz" << num << 1e3 << "Hz";
    QTest::newRow("comma separator") << "1,234"
                                     << "V" << num << 1.234 << "V";
    QTest::newRow("leading separator") << ".5"
                                       << "V" << num << 0.5 << "V";
    QTest::newRow("no unit") << "5000"
                             << "" << num << 5000.0 << "";
    // A unit where no prefix split applies is kept whole: "mm" stays "mm" and 3 is not scaled.
    QTest::newRow("unknown unit kept whole") << "3"
                                             << "mm" << num << 3.0 << "mm";
    QTest::newRow("OL") << "OL"
                        << "M" + ohm << over << 0.0 << ohm;
    QTest::newRow("0L") << "0.L"
                        << "G" + ohm << over << 0.0 << ohm;
    QTest::newRow("LL") << "LL"
                        << "M" + ohm << over << 0.0 << ohm;
    QTest::newRow("greater than") << ">2000"
                                  << "M" + ohm << over << 0.0 << ohm;
    // A digit followed by L is not over range but None, unlike "OL", "0.L" and "LL" above.
    QTest::newRow("partly overload") << "1L"
                                     << "V" << none << 0.0 << "V";
    QTest::newRow("empty") << ""
                           << "V" << none << 0.0 << "V";
    QTest::newRow("sign only") << "-"
                               << "V" << none << 0.0 << "V";
    QTest::newRow("two separators") << "1.2.3"
                                    << "V" << none << 0.0 << "V";
    // Exponent notation is refused, so only plain decimal text is read.
    QTest::newRow("exponent text") << "1e9"
                                   << "V" << none << 0.0 << "V";
}

// The value is checked only for numbers, with a relative tolerance of 1e-12 to allow rounding from
// prefix scaling; for 22.63e6 that is about 2.3e-5.
void TestChart::quantity()
{
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(int, kind);
    QFETCH(double, base);
    QFETCH(QString, baseUnit);
    const ReadingQuantity q = ReadingQuantity::parse(value, unit);
    QCOMPARE(int(q.kind()), kind);
    QCOMPARE(q.baseUnit(), baseUnit);
    if (kind == int(ReadingQuantity::Kind::Number))
        QVERIFY2(std::fabs(q.value() - base) <= std::fabs(base) * 1e-12,
                 qPrintable(QString::number(q.value(), 'g', 17)));
}

// Rows for ReadingQuantity::engineering: the prefix puts the mantissa in [1, 1000) and three
// significant digits are kept, e.g. 22.63e6 Ω gives "22.6 MΩ"; trailing zeros are dropped, as "230
// V" and "1 TΩ" show.
void TestChart::engineering_data()
{
    const QString ohm(QChar(0x03A9));
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("gigohm") << 1.46e9 << ohm << "1.46 G" + ohm;
    QTest::newRow("megohm") << 22.63e6 << ohm << "22.6 M" + ohm;
    QTest::newRow("decade") << 1e8 << ohm << "100 M" + ohm;
    QTest::newRow("teraohm") << 1e12 << ohm << "1 T" + ohm;
    QTest::newRow("volt") << 230.0 << "V"
                          << "230 V";
    QTest::newRow("negative millivolt") << -0.0125 << "V"
                                        << "-12.5 mV";
    // The micro prefix is written as the Greek mu, although parse also accepts the micro sign and
    // u.
    QTest::newRow("microamp") << 3.3e-6 << "A"
                              << "3.3 " + QString(QChar(0x03BC)) + "A";
    QTest::newRow("picofarad") << 1e-10 << "F"
                               << "100 pF";
    // Rounding to three digits can reach 1000: 999.7e3 rounds to 1000 kΩ, so the prefix carries up
    // and the text is "1 MΩ".
    QTest::newRow("carry to next prefix") << 999.7e3 << ohm << "1 M" + ohm;
    QTest::newRow("zero") << 0.0 << "V"
                          << "0 V";
}

void TestChart::engineering()
{
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QCOMPARE(ReadingQuantity::engineering(value, unit), text);
}

// A ReadingRecorder feeds the chart through its recordedWithUnit signal; four recorded rows give
// four table rows but only three points, since "1L" is no number.
void TestChart::plotsRecordedReadings()
{
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    ReadingTable table;
    ReadingRecorder recorder(&table);
    // The lambda drops the row index and passes value and unit on to the chart.
    connect(&recorder, &ReadingRecorder::recordedWithUnit, &chart,
            [&chart](int, const QString &value, const QString &unit) {
                chart.addReading(value, unit);
            });
    QCOMPARE(chart.points().size(), 0); // no made-up point at start
    QCustomPlot *plot = chart.plot();
    QCOMPARE(plot->objectName(), QStringLiteral("Chtshow"));
    QVERIFY(!plot->legend->visible());

    // A rise from 22.63 MΩ to 1.46 GΩ, then a fall to 850 kΩ; "1L" is no reading.
    recorder.record({"22.63", "MΩ", "IR:500V 20GΩ", "Continuous"});
    recorder.record({"1.46", "GΩ", "IR:500V 20GΩ", "Continuous"});
    recorder.record({"1L", "GΩ", "IR:500V 20GΩ", "Continuous"});
    recorder.record({"850", "kΩ", "IR:500V 20GΩ", "Continuous"});
    QCOMPARE(table.size(), 4);
    // Points are kept in base units, so values given in MΩ, GΩ and kΩ compare directly: 22.63e6 <
    // 1.46e9.
    QCOMPARE(chart.points(), (QVector<double>{22.63e6, 1.46e9, 850e3}));
    QVERIFY(chart.points().at(1) > chart.points().at(0)); // the rise stays a rise
    // The decades confirm the prefix was applied: floor(log10(22.63e6)) is 7 and
    // floor(log10(1.46e9)) is 9.
    QCOMPARE(int(std::floor(std::log10(chart.points().at(0)))), 7);
    QCOMPARE(int(std::floor(std::log10(chart.points().at(1)))), 9);

    QCPGraph *line = chart.seriesLine(QStringLiteral("Ω"));
    QVERIFY(line);
    QCOMPARE(line->data()->size(), 3);
    // Keys are 1-based positions among plotted points: 1.46 GΩ is the second point, key 2, and 850
    // kΩ gets key 3 because the refused "1L" takes no key.
    QCOMPARE(line->data()->at(1)->key, 2.0);
    QCOMPARE(line->data()->at(1)->value, 1.46e9);
    QCPAxis *axis = chart.seriesAxis(QStringLiteral("Ω"));
    // Resistance uses a logarithmic axis with a log ticker whose range must cover 850 kΩ to 1.46
    // GΩ but not reach down to 1 kΩ.
    QCOMPARE(axis->scaleType(), QCPAxis::stLogarithmic);
    QVERIFY(axis->range().contains(850e3) && axis->range().contains(1.46e9));
    QVERIFY(!axis->range().contains(1e3)); // scaled to the data, not a fixed span
    QCOMPARE(axis->label(), QStringLiteral("Resistance (Ω)"));
    QVERIFY(axis->ticker().dynamicCast<QCPAxisTickerLog>());

    // The tick labels carry engineering prefixes and the unit.
    plot->resize(400, 300);
    plot->replot();
    const QVector<QString> labels = axis->tickVectorLabels();
    QVERIFY(!labels.isEmpty());
    // On failure the message lists every label joined by " | ".
    QVERIFY2(labels.contains(QStringLiteral("1 MΩ")) && labels.contains(QStringLiteral("1 GΩ")),
             qPrintable(QStringList(labels.toList()).join(QLatin1String(" | "))));
}

// Six readings in three quantities: each unit seen first gets its own series and value axis,
// listed in first-seen order Ω, V, A, while every point stays in its base unit.
void TestChart::quantitiesKeepTheirOwnAxes()
{
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    const QString ohm = QStringLiteral("Ω");
    struct
    {
        const char *value;
        QString unit;
    } readings[] = {{"22.63", "MΩ"}, {"230.0", "V"}, {"1.46", "GΩ"},
                    {"-12.5", "mV"}, {"3.3", "μA"},  {"0.00", "MΩ"}};
    for (const auto &r : readings)
        QVERIFY(chart.addReading(QString::fromLatin1(r.value), r.unit));

    QCOMPARE(chart.seriesUnits(), (QStringList{ohm, "V", "A"}));
    const QVector<double> expected{22.63e6, 230.0, 1.46e9, -0.0125, 3.3e-6, 0.0};
    QCOMPARE(chart.points().size(), expected.size());
    // With a relative tolerance of 1e-12, the zero expected at index 5 must be exactly 0.0.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(std::fabs(chart.points().at(i) - expected.at(i)) <=
                     std::fabs(expected.at(i)) * 1e-12,
                 qPrintable(QString::number(i)));
    // Three value axes, one per quantity, none shared.
    QCPAxis *ohmAxis = chart.seriesAxis(ohm);
    QCPAxis *voltAxis = chart.seriesAxis("V");
    QCPAxis *ampAxis = chart.seriesAxis("A");
    QVERIFY(ohmAxis && voltAxis && ampAxis);
    QVERIFY(ohmAxis != voltAxis && voltAxis != ampAxis && ohmAxis != ampAxis);
    // Volts keep a linear axis, which must include the negative -0.0125 V from the millivolt
    // reading.
    QCOMPARE(voltAxis->scaleType(), QCPAxis::stLinear);
    QCOMPARE(voltAxis->label(), QStringLiteral("Voltage (V)"));
    QCOMPARE(ampAxis->label(), QStringLiteral("Current (A)"));
    QVERIFY(voltAxis->visible() && ampAxis->visible());
    QVERIFY(voltAxis->range().contains(230.0) && voltAxis->range().contains(-0.0125));
    QVERIFY(!voltAxis->range().contains(1e6));

    // Close voltages still get distinct tick labels.
    ReadingChart volts(&dialogs);
    for (const char *v : {"229.5", "230.0", "230.6", "231.2"})
        volts.addReading(QString::fromLatin1(v), QStringLiteral("V"));
    volts.plot()->resize(400, 300);
    volts.plot()->replot();
    const QVector<QString> voltLabels = volts.seriesAxis("V")->tickVectorLabels();
    QVERIFY(voltLabels.size() >= 3);
    for (int i = 1; i < voltLabels.size(); ++i)
        QVERIFY2(voltLabels[i] != voltLabels[i - 1],
                 qPrintable(QStringList(voltLabels.toList()).join(QLatin1String(" | "))));

    // Every graph holds the points of one unit only, at their reading's position.
    const QMap<double, QString> unitAt{{1, ohm}, {2, "V"}, {3, ohm}, {4, "V"}, {5, "A"}};
    QCustomPlot *plot = chart.plot();
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *g = plot->graph(i);
        QString unit;
        // A graph's unit is found through its value axis, which each quantity has to itself.
        for (const QString &u : chart.seriesUnits())
            if (chart.seriesAxis(u) == g->valueAxis())
                unit = u;
        QVERIFY2(!unit.isEmpty(), qPrintable(g->name()));
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
            // NaN entries break a line and carry no reading, so they are skipped.
            if (std::isnan(it->value))
                continue;
            // The zero-ohm reading lands on the ohm marks graph at key 6, with a value below the
            // smallest ohm value, 22.63e6.
            if (g == chart.seriesMarks(ohm)) {
                QCOMPARE(it->key, 6.0); // zero ohm cannot sit on a log axis: bottom marker
                QVERIFY(it->value < 22.63e6);
                continue;
            }
            QCOMPARE(unitAt.value(it->key), unit);
            // Every other value must equal the point at its key; the index in points() is the key
            // minus one.
            QCOMPARE(it->value, chart.points().at(int(it->key) - 1));
        }
    }
    // The fill switch shows one of the two series of every quantity.
    QVERIFY(!chart.seriesLine("V")->visible() && !chart.seriesLine("A")->visible());
    child<QCheckBox>(&chart, "BtFill")->setChecked(false);
    QVERIFY(chart.seriesLine("V")->visible() && chart.seriesLine("A")->visible());
}

// "OL" and ">2000" are kept as infinite points, break the line with NaN and appear on a marks
// graph with no connecting line, placed above the largest value but below the axis top.
void TestChart::overRangeIsAMarkerAtTheTop()
{
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    chart.addReading(QStringLiteral("22.63"), QStringLiteral("MΩ"));
    QVERIFY(chart.addReading(QStringLiteral("OL"), QStringLiteral("GΩ")));
    chart.addReading(QStringLiteral("1.46"), QStringLiteral("GΩ"));
    QVERIFY(chart.addReading(QStringLiteral(">2000"), QStringLiteral("MΩ")));

    QCOMPARE(chart.points().size(), 4);
    // Over-range readings become infinite points rather than being dropped, so they hold positions
    // 2 and 4.
    QVERIFY(std::isinf(chart.points().at(1)) && std::isinf(chart.points().at(3)));
    const QString ohm = QStringLiteral("Ω");
    QCPGraph *line = chart.seriesLine(ohm);
    QCPGraph *marks = chart.seriesMarks(ohm);
    QCPAxis *axis = chart.seriesAxis(ohm);
    // No number is drawn for the over-range readings: the line breaks there.
    QVERIFY(std::isnan(line->data()->at(1)->value));
    QCOMPARE(marks->data()->size(), 2);
    QCOMPARE(marks->data()->at(0)->key, 2.0);
    QCOMPARE(marks->data()->at(1)->key, 4.0);
    for (int i = 0; i < 2; ++i) {
        const double y = marks->data()->at(i)->value;
        // 1.46e9 is the largest finite value so far.
        QVERIFY(y > 1.46e9);                // above every value
        QVERIFY(axis->range().contains(y)); // and on the axis
        QVERIFY(y < axis->range().upper);
    }
    QCOMPARE(marks->lineStyle(), QCPGraph::lsNone);
    QVERIFY(marks->scatterStyle().shape() != QCPScatterStyle::ssNone);

    // A higher value moves the axis and the markers with it.
    chart.addReading(QStringLiteral("50.0"), QStringLiteral("GΩ"));
    QVERIFY(marks->data()->at(0)->value > 50e9);
    QVERIFY(axis->range().contains(marks->data()->at(0)->value));
}

// Delete Graphic removes every quantity: the test expects three graphs, one right axis with yAxis2
// hidden, and the next quantity back on yAxis with a linear scale and an empty marks graph.
void TestChart::deleteGraphicDropsTheQuantities()
{
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    chart.addReading(QStringLiteral("22.63"), QStringLiteral("MΩ"));
    chart.addReading(QStringLiteral("230.0"), QStringLiteral("V"));
    chart.addReading(QStringLiteral("3.3"), QStringLiteral("μA"));
    QTest::mouseClick(child<QPushButton>(&chart, "BtNew"), Qt::LeftButton);
    QVERIFY(chart.seriesUnits().isEmpty());
    QCOMPARE(chart.plot()->graphCount(), 3);
    QVERIFY(!chart.plot()->yAxis2->visible());
    QCOMPARE(chart.plot()->axisRect()->axes(QCPAxis::atRight).size(), 1);
    // The next first quantity takes the left axis again, linear for volts.
    chart.addReading(QStringLiteral("12.0"), QStringLiteral("V"));
    QCOMPARE(chart.seriesAxis("V"), chart.plot()->yAxis);
    QCOMPARE(chart.plot()->yAxis->scaleType(), QCPAxis::stLinear);
    QCOMPARE(chart.seriesMarks("V")->data()->size(), 0);
}

// Paging by the Maxrecord field, "100" at start: with 10 per page, 25 points make ceil(25/10) = 3
// pages, and the third shows keys 21 to 30 as the range 20.5 to 30.5.
void TestChart::pagesByMaxrecord()
{
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    auto *maxRecord = child<QLineEdit>(&chart, "Maxrecord");
    auto *first = child<QPushButton>(&chart, "BtFirst");
    auto *previous = child<QPushButton>(&chart, "BtPrevious");
    auto *next = child<QPushButton>(&chart, "BtNext");
    auto *last = child<QPushButton>(&chart, "BtLast");
    auto *pageButton = child<QPushButton>(&chart, "Bt10");
    QVERIFY(maxRecord && first && previous && next && last && pageButton);
    QCOMPARE(maxRecord->text(), QStringLiteral("100"));

    maxRecord->setText(QStringLiteral("10"));
    QCOMPARE(chart.pointsPerPage(), 10);
    for (int i = 1; i <= 25; ++i)
        chart.addReading(QString::number(i));
    // The chart follows the newest points while it shows the last page.
    QCOMPARE(chart.pageCount(), 3);
    QCOMPARE(chart.page(), 3);
    QCOMPARE(pageButton->text(), QStringLiteral("3"));
    QVERIFY(!next->isEnabled() && !last->isEnabled());
    QVERIFY(first->isEnabled() && previous->isEnabled());
    // The view spans a full page of keys with half a key on each side, although only keys 21 to 25
    // hold points.
    QCOMPARE(chart.plot()->xAxis->range().lower, 20.5);
    QCOMPARE(chart.plot()->xAxis->range().upper, 30.5);

    // On the first page First and Previous are disabled, Next and Last enabled, and the range
    // starts at 0.5.
    QTest::mouseClick(first, Qt::LeftButton);
    QCOMPARE(chart.page(), 1);
    QCOMPARE(pageButton->text(), QStringLiteral("1"));
    QVERIFY(!first->isEnabled() && !previous->isEnabled());
    QVERIFY(next->isEnabled() && last->isEnabled());
    QCOMPARE(chart.plot()->xAxis->range().lower, 0.5);
    // Away from the last page, new points do not move the view.
    chart.addReading(QStringLiteral("26"));
    QCOMPARE(chart.page(), 1);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(chart.page(), 2);
    QTest::mouseClick(last, Qt::LeftButton);
    QCOMPARE(chart.page(), 3);

    // A larger page keeps the page number within the pages there are.
    maxRecord->setText(QStringLiteral("100"));
    QCOMPARE(chart.pageCount(), 1);
    QCOMPARE(chart.page(), 1);
    // No number shows every point on one page.
    maxRecord->setText(QString());
    QCOMPARE(chart.pointsPerPage(), 0);
    QCOMPARE(chart.plot()->xAxis->range().upper, 26.5);
}

// Delete Graphic empties the points and both graphs of the pair and returns to page 1.
void TestChart::deleteGraphicEmpties()
{
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    auto *del = child<QPushButton>(&chart, "BtNew");
    QVERIFY(del);
    QCOMPARE(del->text(), QStringLiteral("Delete Graphic"));
    chart.addReading(QStringLiteral("1.5"));
    chart.addReading(QStringLiteral("2.5"));
    QTest::mouseClick(del, Qt::LeftButton);
    QVERIFY(chart.points().isEmpty());
    QCOMPARE(chart.plot()->graph(0)->data()->size(), 0);
    QCOMPARE(chart.plot()->graph(1)->data()->size(), 0);
    QCOMPARE(chart.page(), 1);
}

// With no reading yet, graph 0 is the filled series and graph 1 the plain one; the BtFill box,
// checked at start, shows exactly one of them.
void TestChart::fillShowsOneSeries()
{
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    auto *fill = child<QCheckBox>(&chart, "BtFill");
    QVERIFY(fill);
    QVERIFY(fill->isChecked());
    QCustomPlot *plot = chart.plot();
    QVERIFY(plot->graph(0)->visible());
    QVERIFY(plot->graph(0)->brush().style() != Qt::NoBrush);
    QVERIFY(!plot->graph(1)->visible());
    fill->setChecked(false);
    QVERIFY(!plot->graph(0)->visible());
    QVERIFY(plot->graph(1)->visible());
}

// Saving writes a bitmap into the save folder, creating it on the first save; the name is the
// fixed clock's time as two-digit fields down to the minute, then "page" and the page number, and
// one message gives the native path.
void TestChart::savesBitmapUnderPattern()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    const QString folder = dir.filePath(QStringLiteral("TestGraph")); // made on first save
    chart.setSaveFolder(folder);
    // A fixed clock makes the file name predictable; its seconds do not appear in the name.
    chart.setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(15, 4, 59)); });
    chart.addReading(QStringLiteral("1.00"));

    QTest::mouseClick(child<QPushButton>(&chart, "BtSave"), Qt::LeftButton);
    const QString path = folder + QStringLiteral("/2601021504page1.bmp");
    QVERIFY(QFileInfo::exists(path));
    // The saved file must load as an image.
    QCOMPARE(QImage(path).format() == QImage::Format_Invalid, false);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).text, "graphic has saved on " +
                                              QDir::toNativeSeparators(folder + "/") +
                                              "2601021504page1.bmp");

    // The default save folder is expected to end in "TestGraph".
    QVERIFY(ReadingChart::defaultSaveFolder().endsWith(QLatin1String("TestGraph")));
}

// A plain file named TestGraph blocks creating the folder TestGraph/sub, so the save fails: the
// returned path is empty and the one message is an Error that does not claim a save.
void TestChart::saveFailureIsNotReportedAsSaved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file stands where the folder should be made.
    const QString blocker = dir.filePath(QStringLiteral("TestGraph"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    chart.setSaveFolder(blocker + QStringLiteral("/sub"));
    QVERIFY(chart.saveActiveGraphic().isEmpty());
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).icon, ConsoleDialogs::Icon::Error);
    QVERIFY(!dialogs.messages.at(0).text.startsWith(QLatin1String("graphic has saved")));
}

// Enlarging shrinks a form taller than 600 to 564 and spreads the plot to form width minus 12 and
// height minus 90, here 607 by 474 at (2, 30); restoring brings back the geometry set before.
void TestChart::enlargeAndRestore()
{
    AnsweredDialogs dialogs;
    QWidget form;
    form.resize(619, 700);
    ReadingChart chart(&dialogs, &form, &form);
    chart.setForm(&form);
    chart.plot()->setGeometry(2, 530, 361, 209);
    auto *enlarge = child<QToolButton>(&chart, "BtEnlarge");
    auto *restore = child<QToolButton>(&chart, "BtRestore");
    QVERIFY(enlarge && restore);
    QCOMPARE(enlarge->toolTip(), QStringLiteral("Graphic Enlarge"));
    QCOMPARE(restore->toolTip(), QStringLiteral("Graphic Restore"));
    // Only one of the two tool buttons is visible at a time, and it swaps on each toggle.
    QVERIFY(!restore->isVisibleTo(&chart) && enlarge->isVisibleTo(&chart));

    chart.toggleEnlarge();
    QCOMPARE(form.height(), 564); // a form taller than 600 shrinks first
    QVERIFY(chart.enlarged());
    QCOMPARE(chart.plot()->geometry(), QRect(2, 30, 619 - 12, 564 - 90));
    QVERIFY(restore->isVisibleTo(&chart) && !enlarge->isVisibleTo(&chart));

    chart.toggleEnlarge();
    QVERIFY(!chart.enlarged());
    QCOMPARE(chart.plot()->geometry(), QRect(2, 530, 361, 209));
    QVERIFY(!restore->isVisibleTo(&chart) && enlarge->isVisibleTo(&chart));
}

// QTEST_MAIN provides main, creating the application and running every private slot.
QTEST_MAIN(TestChart)
#include "tst_chart.moc"
