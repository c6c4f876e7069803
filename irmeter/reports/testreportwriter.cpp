/*
 * Writes an A4 portrait PDF with one page per test, through a QSaveFile, so the target file is
 * replaced only when the whole document was written. write() sets up a 300 dpi QPdfWriter and a
 * QCPPainter. For each test it computes an Assessment and lays the page out top to bottom with a
 * PageCursor: title, asset, instrument and test fields, the readings table at fixed marks, results
 * and ratios, the verdict with its checks, and last the resistance plot that drawPlot renders from
 * an offscreen QCustomPlot. The cursor's vertical position is the only layout state, so sections
 * appear in the order they are called. Any failure sets m_error and returns false.
 */
#include "testreportwriter.h"

#include "assessment.h"
#include "assessmentrules.h"
#include "irmeterlogging.h"
#include "qcustomplotinclude.h"
#include "reporttexts.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

// All page coordinates are in dots at this resolution. mm() converts to them, so a 15 mm margin is
// 15 × 300 / 25.4 ≈ 177 dots.
constexpr int Resolution = 300; // dots per inch of the page's coordinates
constexpr double MarginMm = 15.0;
constexpr double BodyPoints = 8.5;
constexpr double HeadingPoints = 10.5;
constexpr double TitlePoints = 15.0;
// The plot's height is clamped between MinPlotMm and MaxPlotMm in write().
constexpr double MinPlotMm = 55.0;
constexpr double MaxPlotMm = 90.0;
// The plot is laid out in screen pixels (96 per inch) and scaled onto the
// page, with fonts in pixels so that its layout and its text agree.
constexpr double PlotPixelsPerInch = 96.0;
// The pixel size given to the plot's fonts, in the plot's 96-per-inch pixels.
constexpr int PlotFontPixels = 11;

// The marks of the readings table.
constexpr double Marks[] = {15.0, 30.0, 60.0, 600.0};

double mm(double millimetres)
{
    // Example: 25.4 mm gives 300 dots and 1 mm about 11.8 dots.
    return millimetres * Resolution / 25.4;
}

// Draws the page top to bottom, keeping the vertical position.
class PageCursor
{
public:
    // The cursor starts at the top of the area. Later text boxes take their width and height from
    // it.
    PageCursor(QPainter &painter, const QRectF &area) : m_p(painter), m_area(area), m_y(area.top())
    {}

    double y() const { return m_y; }
    void skip(double height) { m_y += height; }
    double remaining() const { return m_area.bottom() - m_y; }

    void text(const QString &text, double points, bool bold = false,
              const QColor &color = Qt::black)
    {
        setFont(points, bold);
        m_p.setPen(color);
        const QRectF box(m_area.left(), m_y, m_area.width(), m_area.height());
        // The text is measured with the same box and flags it is drawn with, so the cursor
        // advances by the height the wrapped text really takes.
        const QRectF used = m_p.boundingRect(box, Qt::TextWordWrap, text);
        m_p.drawText(box, Qt::TextWordWrap, text);
        m_y += used.height();
    }

    // Adds a 2 mm gap, the bold title, a grey rule 0.2 mm thick under it and a further 1 mm.
    void heading(const QString &title)
    {
        skip(mm(2.0));
        text(title, HeadingPoints, true);
        m_p.setPen(QPen(Qt::darkGray, mm(0.2)));
        m_p.drawLine(QPointF(m_area.left(), m_y), QPointF(m_area.right(), m_y));
        skip(mm(1.0));
    }

    // Label-value pairs in `columns` columns, row by row.
    void fields(const QList<QPair<QString, QString>> &pairs, int columns)
    {
        setFont(BodyPoints, false);
        // `columns` must be at least one. Each column takes an equal share of the width.
        const double columnWidth = m_area.width() / columns;
        // The label takes 25% of a single column and 42% of each column when there are several.
        // The value gets the rest, less a 2 mm gap.
        const double labelWidth = columnWidth * (columns == 1 ? 0.25 : 0.42);
        // The metrics are taken for the painter's device, so the line height is in page dots. It
        // is spaced to 1.15 times the font's line spacing.
        const double line = QFontMetricsF(m_p.font(), m_p.device()).lineSpacing() * 1.15;
        for (int i = 0; i < pairs.size(); i += columns) {
            double rowHeight = line;
            // Each row is as tall as its tallest wrapped value plus 5%, and at least one line.
            // Pairs fill the columns left to right, then move to the next row.
            for (int c = 0; c < columns && i + c < pairs.size(); ++c) {
                const double x = m_area.left() + c * columnWidth;
                setFont(BodyPoints, true);
                m_p.setPen(Qt::black);
                m_p.drawText(QRectF(x, m_y, labelWidth, line), Qt::AlignLeft | Qt::AlignTop,
                             pairs[i + c].first);
                setFont(BodyPoints, false);
                // The value box reaches down the whole area height, so a long value wraps instead
                // of being cut at one line.
                const QRectF valueBox(x + labelWidth, m_y, columnWidth - labelWidth - mm(2),
                                      m_area.height());
                const QRectF used =
                    m_p.boundingRect(valueBox, Qt::TextWordWrap, pairs[i + c].second);
                m_p.drawText(valueBox, Qt::TextWordWrap, pairs[i + c].second);
                rowHeight = std::max(rowHeight, used.height() * 1.05);
            }
            m_y += rowHeight;
        }
    }

    // A ruled table with a bold header row.
    void table(const QStringList &header, const QList<QStringList> &rows,
               const QList<double> &widths)
    {
        setFont(BodyPoints, false);
        // Each table row is 1.3 times the line spacing tall, with the cell text centred
        // vertically.
        const double line = QFontMetricsF(m_p.font(), m_p.device()).lineSpacing() * 1.3;
        const double pad = mm(1.0);
        auto drawRow = [&](const QStringList &cells, bool bold) {
            setFont(BodyPoints, bold);
            double x = m_area.left();
            // Widths are fractions of the area width. Cells beyond the last width are not drawn.
            for (int c = 0; c < cells.size() && c < widths.size(); ++c) {
                const double w = m_area.width() * widths[c];
                // 1 mm of padding on each side of every cell.
                m_p.drawText(QRectF(x + pad, m_y, w - 2 * pad, line), Qt::AlignVCenter, cells[c]);
                x += w;
            }
            m_y += line;
            // A light rule goes under every row, the header included. The pen is then reset to
            // black for the next row's text.
            m_p.setPen(QPen(Qt::lightGray, mm(0.15)));
            m_p.drawLine(QPointF(m_area.left(), m_y), QPointF(m_area.right(), m_y));
            m_p.setPen(Qt::black);
        };
        m_p.setPen(Qt::black);
        drawRow(header, true);
        for (const QStringList &row : rows)
            drawRow(row, false);
    }

private:
    void setFont(double points, bool bold)
    {
        // Keeps the painter's current font family and changes only its size and weight.
        QFont font = m_p.font();
        font.setPointSizeF(points);
        font.setBold(bold);
        m_p.setFont(font);
    }

    QPainter &m_p;
    QRectF m_area;
    double m_y;
};

// The curve of a test: its readings, or for a stored record its two
// resistances at their marks.
QVector<TestSample> curveOf(const InsulationTest &test)
{
    // A live test's curve is its readings as they arrived.
    if (test.source == InsulationTest::Source::Live)
        return test.samples;
    const bool pi = test.mode == DMMData::dmPI;
    QVector<TestSample> points;
    // A stored PI record puts RES2 at 60 s and RES1 at 600 s. A DAR record puts them at 30 s and
    // 60 s. The points are appended in rising time.
    if (test.res2)
        points.append({pi ? 60.0 : 30.0, test.res2->megohms, test.res2->overRange});
    if (test.res1)
        points.append({pi ? 600.0 : 60.0, test.res1->megohms, test.res1->overRange});
    return points;
}

void drawPlot(QCPPainter &painter, const QRectF &where, const InsulationTest &test)
{
    // scale = 300 / 96 = 3.125 dots per plot pixel. Example: a plot area 2244 dots wide becomes
    // 718 pixels.
    const double scale = Resolution / PlotPixelsPerInch;
    const int width = int(where.width() / scale);
    const int height = int(where.height() / scale);

    // A widget that is never shown is created only so it can be rendered onto the painter.
    QCustomPlot plot;
    plot.setAttribute(Qt::WA_DontShowOnScreen);
    plot.resize(width, height);
    QFont font = plot.font();
    font.setPixelSize(PlotFontPixels);

    const QVector<TestSample> curve = curveOf(test);
    const double lastSeconds = curve.isEmpty() ? 0.0 : curve.last().seconds;
    // Tests reaching 120 s are plotted in minutes. Example: a 600 s PI test gets an axis in
    // minutes running up to 10.2.
    const bool minutes = std::max(lastSeconds, test.durationSeconds) >= 120.0;
    const double timeScale = minutes ? 1.0 / 60.0 : 1.0;

    QVector<double> keys, values, overKeys, overValues;
    double low = HUGE_VAL;
    double high = 0.0;
    for (const TestSample &s : curve) {
        // Readings at zero, below zero or not finite are left out, because a logarithmic axis has
        // no place for them.
        if (!(s.megohms > 0.0) || !std::isfinite(s.megohms))
            continue; // a log axis cannot show it
        (s.overRange ? overKeys : keys).append(s.seconds * timeScale);
        (s.overRange ? overValues : values).append(s.megohms);
        low = std::min(low, s.megohms);
        high = std::max(high, s.megohms);
    }

    QCPGraph *graph = plot.addGraph();
    graph->setName(QCoreApplication::translate("TestReport", "Resistance"));
    graph->setData(keys, values, true);
    graph->setPen(QPen(QColor(20, 80, 170), 1.6));
    // Dots mark the readings only up to 40 points, so a dense live curve stays a plain line.
    if (keys.size() <= 40)
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    QCPGraph *over = plot.addGraph();
    over->setName(QCoreApplication::translate("TestReport", "Over range"));
    over->setData(overKeys, overValues, true);
    over->setLineStyle(QCPGraph::lsNone);
    over->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangle, QColor(200, 60, 20), 7));

    QSharedPointer<QCPAxisTickerLog> ticker(new QCPAxisTickerLog);
    plot.yAxis->setScaleType(QCPAxis::stLogarithmic);
    plot.yAxis->setTicker(ticker);
    plot.yAxis->setNumberFormat(QStringLiteral("gb"));
    plot.yAxis->setNumberPrecision(6);
    if (high > 0.0) {
        // Whole decades, with room below the curve so that the lowest
        // decade's label shows.
        const double lower = std::pow(10.0, std::floor(std::log10(low * 0.9)));
        double upper = std::pow(10.0, std::ceil(std::log10(high)));
        if (upper <= lower * 1.01)
            upper = lower * 10.0;
        plot.yAxis->setRange(lower, upper);
    } else {
        // With nothing plottable, the axis still shows 1 to 1000 MΩ.
        plot.yAxis->setRange(1.0, 1000.0);
    }
    // The axis runs from 0 to the last reading, at least 10 s or 1 min, plus 2%. Example: a last
    // reading at 60 s gives 0 to 61.2 s.
    plot.xAxis->setRange(0.0, std::max(lastSeconds * timeScale, minutes ? 1.0 : 10.0) * 1.02);
    plot.xAxis->setLabel(minutes ? QCoreApplication::translate("TestReport", "Time (min)")
                                 : QCoreApplication::translate("TestReport", "Time (s)"));
    plot.yAxis->setLabel(QCoreApplication::translate("TestReport", "Resistance (MΩ)"));
    for (QCPAxis *axis : {plot.xAxis, plot.yAxis}) {
        axis->setTickLabelFont(font);
        axis->setLabelFont(font);
    }
    // The legend is shown only when there are over-range points to tell apart.
    plot.legend->setVisible(!overKeys.isEmpty());
    plot.legend->setFont(font);
    plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);

    // save/restore keeps the translation and scaling from affecting anything drawn later on the
    // page.
    painter.save();
    painter.translate(where.topLeft());
    painter.scale(scale, scale);
    // The plot draws in its own pixel size. The painter's transform maps that onto the page area
    // in dots.
    plot.toPainter(&painter, width, height);
    painter.restore();
}

QString dateTimeText(const QDateTime &when)
{
    // A fixed pattern, so the text does not depend on the user's locale.
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : ReportTexts::none();
}

} // namespace

bool TestReportWriter::write(const QString &fileName, const QList<InsulationTest> &tests,
                             const AssetInfo &asset, const InstrumentInfo &instrument)
{
    m_error.clear();
    // Without tests the file is not even opened.
    if (tests.isEmpty()) {
        m_error = tr("No test to report.");
        return false;
    }
    // QSaveFile writes to a temporary file. The target is only replaced at commit().
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = tr("Cannot write %1: %2").arg(fileName, file.errorString());
        qCWarning(irmExport).noquote() << "report:" << m_error;
        return false;
    }

    QPdfWriter writer(&file);
    writer.setResolution(Resolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                     QPageLayout::Millimeter));
    writer.setCreator(QCoreApplication::applicationName());
    writer.setTitle(tr("Insulation test report") + QStringLiteral(" ") + asset.id);

    QCPPainter painter;
    // If the PDF cannot be started, the temporary file is discarded and any existing report is
    // kept.
    if (!painter.begin(&writer)) {
        m_error = tr("Cannot write %1: %2").arg(fileName, tr("the PDF could not be started"));
        file.cancelWriting();
        return false;
    }
    // These modes are set for the vector PDF output: vectorized painting, no pixmap caching, and
    // non-cosmetic pens, so line widths scale with the plot's transform.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);

    // A preset m_printedAt, when valid, fixes the printed time. Otherwise the current time is
    // used.
    const QDateTime printedAt = m_printedAt.isValid() ? m_printedAt : QDateTime::currentDateTime();
    // The page rect starts at the origin because the painter's coordinates start inside the
    // margins. Its size is the paint area in dots.
    const QRectF area = writer.pageLayout().paintRectPixels(Resolution);
    const QRectF page(0, 0, area.width(), area.height());
    const QString dash = ReportTexts::none();

    for (int index = 0; index < tests.size(); ++index) {
        const InsulationTest &test = tests[index];
        // Each test is assessed against the same asset.
        const Assessment a = Assessment::of(test, asset);
        // Every test after the first begins on a new page.
        if (index > 0)
            writer.newPage();

        // A fresh cursor for each page starts at the top of the page.
        PageCursor c(painter, page);
        c.text(tr("Insulation test report"), TitlePoints, true);
        c.text(tr("Asset %1 · test %2 of %3 · printed %4")
                   .arg(asset.id.isEmpty() ? dash : asset.id)
                   .arg(index + 1)
                   .arg(tests.size())
                   .arg(dateTimeText(printedAt)),
               BodyPoints, false, Qt::darkGray);

        // Blank or whitespace-only texts are shown as the dash.
        const auto orDash = [&](const QString &s) { return s.trimmed().isEmpty() ? dash : s; };
        c.heading(tr("Asset"));
        QList<QPair<QString, QString>> assetFields{
            {tr("Asset ID"), orDash(asset.id)},
            {tr("Location"), orDash(asset.location)},
            {tr("Description"), orDash(asset.description)},
            {tr("Operator"), orDash(asset.operatorName)},
            {tr("Ambient temperature"),
             ReportTexts::optionalNumber(asset.ambientTemperature, QStringLiteral("°C"))},
            {tr("Humidity"), ReportTexts::optionalNumber(asset.humidity, QStringLiteral("%"), 0)},
            {tr("Winding temperature"),
             ReportTexts::optionalNumber(asset.windingTemperature, QStringLiteral("°C"))},
            {tr("Thermal class"), ReportTexts::thermalClass(asset.thermalClass)},
            {tr("Asset type"), ReportTexts::assetType(asset.type)},
            {tr("Rated voltage"),
             ReportTexts::optionalNumber(asset.ratedKilovolts, QStringLiteral("kV"), 2)},
        };
        // The minimum-resistance row appears only when the asset has a minimum set.
        if (asset.minimumMegohms) {
            assetFields.append(
                {tr("Minimum resistance"),
                 ReportTexts::optionalNumber(asset.minimumMegohms, QStringLiteral("MΩ"))});
        }
        c.fields(assetFields, 2);

        c.heading(tr("Instrument"));
        c.fields({{tr("Model"), orDash(instrument.modelCode)},
                  {tr("Version"), orDash(instrument.version)},
                  {tr("Cable serial"), orDash(instrument.cableSerial)}},
                 2);

        c.heading(tr("Test"));
        c.fields(
            {{tr("Start"), dateTimeText(test.start)},
             {tr("Mode"), ReportTexts::mode(test.mode)},
             {tr("Readings from"), ReportTexts::source(test.source)},
             {tr("End"), ReportTexts::end(test.end)},
             {tr("Test voltage"),
              tr("%1 V set, %2 V output").arg(test.setVoltage).arg(test.outputVoltage)},
             {tr("Duration"),
              ReportTexts::duration(test.durationSeconds) +
                  (test.setSeconds > 0 ? tr(" (set %1)").arg(ReportTexts::duration(test.setSeconds))
                                       : QString())}},
            2);

        c.heading(tr("Readings"));
        // Indexed together with Marks: 15 s, 30 s, 1 min and 10 min. A mark without a reading gets
        // no row.
        const std::optional<Resistance> marks[] = {a.r15s, a.r30s, a.r1min, a.r10min};
        QList<QStringList> rows;
        for (size_t m = 0; m < std::size(Marks); ++m) {
            if (!marks[m])
                continue;
            QString corrected = dash;
            // The corrected column multiplies the reading by KT and keeps its over-range flag.
            // Example: 500 MΩ with KT = 0.25 (winding at 20 °C) shows 125 MΩ.
            if (a.kt)
                corrected = ReportTexts::resistance(
                    Resistance{marks[m]->megohms * *a.kt, marks[m]->overRange});
            rows.append(
                {ReportTexts::mark(Marks[m]), ReportTexts::resistance(marks[m]), corrected});
        }
        if (rows.isEmpty())
            c.text(tr("The test has no reading at 15 s, 30 s, 1 min or 10 min."), BodyPoints);
        else
            c.table({tr("Time"), tr("Resistance"), tr("At 40 °C")}, rows, {0.3, 0.35, 0.35});

        c.heading(tr("Results"));
        c.fields({{tr("Final resistance"), ReportTexts::resistance(test.finalResistance)},
                  {tr("Leakage current"), orDash(test.leakageCurrent)},
                  {tr("KT (to 40 °C)"), a.kt ? QLocale::c().toString(*a.kt, 'f', 3) : dash},
                  {tr("R1min at 40 °C"), ReportTexts::resistance(a.r1min40)}},
                 2);
        c.skip(mm(1.0));
        const auto ratioRow = [&](const QString &name, const std::optional<double> &tester,
                                  const std::optional<double> &recomputed, bool disagree) {
            return QStringList{name, ReportTexts::ratio(tester), ReportTexts::ratio(recomputed),
                               disagree ? tr("The values disagree") : QString()};
        };
        // Both ratio rows are always shown. A ratio that is missing appears as the dash.
        c.table({tr("Ratio"), tr("Tester"), tr("From the readings"), QString()},
                {ratioRow(tr("DAR (60 s / 30 s)"), a.testerDar, a.dar, a.darDisagrees),
                 ratioRow(tr("PI (10 min / 1 min)"), a.testerPi, a.pi, a.piDisagrees)},
                {0.3, 0.17, 0.23, 0.3});

        c.heading(tr("Assessment"));
        // Green for Pass, red for Fail, and dark grey for any other outcome.
        const QColor verdictColour =
            a.verdict == Assessment::Outcome::Pass
                ? QColor(20, 120, 40)
                : (a.verdict == Assessment::Outcome::Fail ? QColor(190, 20, 20)
                                                          : QColor(Qt::darkGray));
        c.text(tr("Verdict: %1").arg(Assessment::outcomeText(a.verdict)), HeadingPoints, true,
               verdictColour);
        // With no checks, a hint says how a rule can be made to apply.
        if (a.checks.isEmpty())
            c.text(tr("No rule applies to this asset type; set a minimum resistance to judge it."),
                   BodyPoints);
        for (const Assessment::Check &check : a.checks)
            c.text(QStringLiteral("• %1 — %2")
                       .arg(Assessment::ruleText(check), Assessment::checkText(check)),
                   BodyPoints);
        if (!a.kt)
            c.text(tr("No winding temperature given: resistances are judged as read."), BodyPoints);
        c.text(tr("Source: %1. Temperature correction R40 = KT · RT, KT = 0.5^((40 − T) / 10).")
                   .arg(tr(AssessmentRules::Source)),
               BodyPoints, false, Qt::darkGray);

        c.skip(mm(3.0));
        // The plot takes the space left on the page, but never less than 55 mm or more than 90 mm,
        // even when less than 55 mm remains.
        const double plotHeight = std::min(mm(MaxPlotMm), std::max(mm(MinPlotMm), c.remaining()));
        drawPlot(painter, QRectF(page.left(), c.y(), page.width(), plotHeight), test);
    }

    // end() finishes the PDF and commit() replaces the target file. If end() fails, commit() is
    // not reached and the target file stays as it was.
    if (!painter.end() || !file.commit()) {
        m_error = tr("Cannot write %1: %2").arg(fileName, file.errorString());
        qCWarning(irmExport).noquote() << "report:" << m_error;
        return false;
    }
    return true;
}
