/*
 * Plots each accepted reading at x equal to its 1-based position and groups readings by base unit
 * into Series, each owning a value axis plus an area, a line and a marks graph. The first series
 * takes the left axis and the two graphs made in the constructor; each later unit gets a
 * right-hand axis and its own colours. addReading parses and appends, and seriesFor picks or
 * creates the series. replot sets the x window of the current page, rescales every series through
 * scaleSeries, updates the page buttons and emits pageChanged. m_page is 1-based and kept within
 * 1..pageCount.
 */
#include "readingchart.h"

#include "consoledialogs.h"
#include "consoleplotinclude.h"
#include "engineeringticker.h"
#include "readingquantity.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <cmath>
#include <limits>

namespace {

// Share of an axis's span kept above the highest value for the over-range
// markers, and where on it they sit.
constexpr double kMarkMargin = 0.08;
constexpr double kMarkPlace = 0.04;

QCPGraph *addSeriesGraph(QCustomPlot *plot, QCPAxis *valueAxis, const QString &name)
{
    QCPGraph *g = plot->addGraph(plot->xAxis, valueAxis);
    g->setName(name);
    return g;
}

void styleMarks(QCPGraph *marks)
{
    marks->setLineStyle(QCPGraph::lsNone);
    marks->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, QColor(200, 0, 0),
                                           QColor(200, 0, 0), 8));
}

} // namespace

ReadingChart::ReadingChart(ConsoleDialogs *dialogs, QWidget *surface, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_saveFolder(defaultSaveFolder()),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("ChartBar"));

    // When the form supplies a surface, the plot is parented there and left out of this widget's
    // layout (see the end of the constructor).
    m_plot = new QCustomPlot(surface ? surface : this);
    m_plot->setObjectName(QStringLiteral("Chtshow"));
    m_plot->resize(361, 209);
    m_plot->legend->setVisible(false);
    m_plot->yAxis->setRange(AxisMin, AxisMax);
    m_plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerFixed>::create());
    // A fixed tick every 10 points; ssMultiples lets the step grow to multiples of 10 when too
    // many ticks would crowd the axis.
    qSharedPointerCast<QCPAxisTickerFixed>(m_plot->xAxis->ticker())->setTickStep(10);
    qSharedPointerCast<QCPAxisTickerFixed>(m_plot->xAxis->ticker())
        ->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);

    m_area = m_plot->addGraph();
    m_area->setName(QStringLiteral("Area"));
    m_area->setPen(QPen(QColor(0, 0, 160)));
    m_area->setBrush(QBrush(QColor(80, 120, 220, 140)));
    m_line = m_plot->addGraph();
    m_line->setName(QStringLiteral("Line"));
    m_line->setPen(QPen(QColor(200, 0, 0), 1.5));
    // The first quantity recorded takes these two series and the left axis.
    Series first;
    first.axis = m_plot->yAxis;
    first.area = m_area;
    first.line = m_line;
    first.marks = addSeriesGraph(m_plot, m_plot->yAxis, QStringLiteral("Marks"));
    styleMarks(first.marks);
    m_series.append(first);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);

    auto *perPage = new QLabel(QStringLiteral("Points/Page"), this);
    m_maxRecord = new QLineEdit(QString::number(DefaultPointsPerPage), this);
    m_maxRecord->setObjectName(QStringLiteral("Maxrecord"));
    // Digits only, so the text is either empty or a non-negative number; applyPointsPerPage treats
    // anything that does not parse as 0.
    m_maxRecord->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    m_maxRecord->setMaximumWidth(60);
    grid->addWidget(perPage, 0, 0);
    grid->addWidget(m_maxRecord, 0, 1);

    m_btSave = new QPushButton(QStringLiteral("Save  Active Graphic"), this);
    m_btSave->setObjectName(QStringLiteral("BtSave"));
    grid->addWidget(m_btSave, 1, 0, 1, 2);

    m_btFirst = new QPushButton(QStringLiteral("First"), this);
    m_btFirst->setObjectName(QStringLiteral("BtFirst"));
    m_btPrevious = new QPushButton(QStringLiteral("Previous"), this);
    m_btPrevious->setObjectName(QStringLiteral("BtPrevious"));
    m_btNext = new QPushButton(QStringLiteral("Next"), this);
    m_btNext->setObjectName(QStringLiteral("BtNext"));
    m_btLast = new QPushButton(QStringLiteral("last"), this);
    m_btLast->setObjectName(QStringLiteral("BtLast"));
    m_bt10 = new QPushButton(QStringLiteral("1"), this);
    m_bt10->setObjectName(QStringLiteral("Bt10"));
    grid->addWidget(m_btFirst, 2, 0);
    grid->addWidget(m_btPrevious, 2, 1);
    grid->addWidget(m_bt10, 3, 0, 1, 2);
    grid->addWidget(m_btNext, 4, 0);
    grid->addWidget(m_btLast, 4, 1);

    m_btEnlarge = new QToolButton(this);
    m_btEnlarge->setObjectName(QStringLiteral("BtEnlarge"));
    m_btEnlarge->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    m_btEnlarge->setToolTip(QStringLiteral("Graphic Enlarge"));
    m_btRestore = new QToolButton(this);
    m_btRestore->setObjectName(QStringLiteral("BtRestore"));
    m_btRestore->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    m_btRestore->setToolTip(QStringLiteral("Graphic Restore"));
    // Enlarge and Restore share one grid cell, and toggleEnlarge shows only one of them at a time.
    m_btRestore->hide();
    grid->addWidget(m_btEnlarge, 5, 0);
    grid->addWidget(m_btRestore, 5, 0);

    m_btFill = new QCheckBox(QStringLiteral("Fill"), this);
    m_btFill->setObjectName(QStringLiteral("BtFill"));
    m_btFill->setChecked(true);
    grid->addWidget(m_btFill, 5, 1);

    m_btNew = new QPushButton(QStringLiteral("Delete Graphic"), this);
    m_btNew->setObjectName(QStringLiteral("BtNew"));
    grid->addWidget(m_btNew, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    if (!surface) {
        // Without a surface of the form the chart sits beside its bar.
        m_plot->setMinimumSize(361, 209);
        grid->addWidget(m_plot, 0, 2, 8, 1);
    }

    connect(m_maxRecord, &QLineEdit::textChanged, this, &ReadingChart::applyPointsPerPage);
    connect(m_btSave, &QPushButton::clicked, this, [this] { saveActiveGraphic(); });
    connect(m_btFirst, &QPushButton::clicked, this, &ReadingChart::firstPage);
    connect(m_btPrevious, &QPushButton::clicked, this, &ReadingChart::previousPage);
    connect(m_btNext, &QPushButton::clicked, this, &ReadingChart::nextPage);
    connect(m_btLast, &QPushButton::clicked, this, &ReadingChart::lastPage);
    connect(m_btEnlarge, &QToolButton::clicked, this, &ReadingChart::toggleEnlarge);
    connect(m_btRestore, &QToolButton::clicked, this, &ReadingChart::toggleEnlarge);
    connect(m_btFill, &QCheckBox::toggled, this, [this] {
        updateSeriesVisibility();
        m_plot->replot();
    });
    connect(m_btNew, &QPushButton::clicked, this, &ReadingChart::reset);

    // Applies the Fill box's initial state before the first plot.
    updateSeriesVisibility();
    replot();
}

// Reads a display as a whole count, dropping '.' and ',': "-1,234" gives -1234 and "12.5" gives
// 125. Any other character, no digits, or more than 9 digits returns false; the digit limit keeps
// toInt within int. counts may be null to test the text only.
bool ReadingChart::displayCounts(const QString &value, int *counts)
{
    QString t = value.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    QString digits;
    for (const QChar c : t) {
        if (c.isDigit())
            digits.append(c);
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            return false; // "L" and other non-numeric displays
    }
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    const int n = digits.toInt();
    if (counts)
        *counts = negative ? -n : n;
    return true;
}

bool ReadingChart::addReading(const QString &value, const QString &unit)
{
    const ReadingQuantity q = ReadingQuantity::parse(value, unit);
    if (!q.isValid())
        return false;
    // Taken before the point is added, so a user on the last page follows the new point: with 100
    // points per page and 100 points on page 1, the 101st moves m_page to 2.
    const bool followNewest = m_page >= pageCount();
    Series &series = seriesFor(q.baseUnit());
    // x is 1-based and counts every reading of every unit, so all series share one x axis and each
    // x appears in only one series.
    const double x = m_points.size() + 1;
    const double gap = std::numeric_limits<double>::quiet_NaN();
    if (q.isOverRange()) {
        // Infinity keeps the point's place in m_points, which paging counts; the marker at overX
        // is drawn later by scaleSeries.
        m_points.append(std::numeric_limits<double>::infinity());
        series.overX.append(x);
        // The line breaks where the reading left the range.
        series.area->addData(x, gap);
        series.line->addData(x, gap);
    } else {
        const double v = q.value();
        m_points.append(v);
        // A logarithmic axis cannot show zero or a negative value, so the point becomes a gap with
        // a bottom marker and is left out of min and max.
        if (series.axis->scaleType() == QCPAxis::stLogarithmic && v <= 0) {
            series.bottomX.append(x);
            series.area->addData(x, gap);
            series.line->addData(x, gap);
        } else {
            series.min = series.hasNumber ? qMin(series.min, v) : v;
            series.max = series.hasNumber ? qMax(series.max, v) : v;
            series.hasNumber = true;
            series.area->addData(x, v);
            series.line->addData(x, v);
        }
    }
    if (followNewest)
        m_page = pageCount();
    replot();
    return true;
}

void ReadingChart::reset()
{
    m_points.clear();
    // Back to the first series on the left axis, waiting for a quantity.
    while (m_series.size() > 1) {
        Series extra = m_series.takeLast();
        m_plot->removeGraph(extra.area);
        m_plot->removeGraph(extra.line);
        m_plot->removeGraph(extra.marks);
        // yAxis2 is the plot's built-in right axis, so it is only hidden, and seriesFor reuses it;
        // added axes are removed from the axis rect.
        if (extra.axis == m_plot->yAxis2)
            m_plot->yAxis2->setVisible(false);
        else
            m_plot->axisRect()->removeAxis(extra.axis);
    }
    Series &first = m_series.first();
    first.area->data()->clear();
    first.line->data()->clear();
    first.marks->data()->clear();
    first.overX.clear();
    first.bottomX.clear();
    first.hasNumber = false;
    first.used = false;
    first.unit.clear();
    first.axis->setScaleType(QCPAxis::stLinear);
    first.axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    first.axis->setLabel(QString());
    m_page = 1;
    replot();
}

QStringList ReadingChart::seriesUnits() const
{
    QStringList units;
    for (const Series &s : m_series)
        if (s.used)
            units.append(s.unit);
    return units;
}

// Only claimed series match. The pointer points into m_series and stays valid only until the
// vector next grows or shrinks.
const ReadingChart::Series *ReadingChart::findSeries(const QString &unit) const
{
    for (const Series &s : m_series)
        if (s.used && s.unit == unit)
            return &s;
    return nullptr;
}

QCPGraph *ReadingChart::seriesLine(const QString &unit) const
{
    const Series *s = findSeries(unit);
    return s ? s->line : nullptr;
}

QCPAxis *ReadingChart::seriesAxis(const QString &unit) const
{
    const Series *s = findSeries(unit);
    return s ? s->axis : nullptr;
}

QCPGraph *ReadingChart::seriesMarks(const QString &unit) const
{
    const Series *s = findSeries(unit);
    return s ? s->marks : nullptr;
}

ReadingChart::Series &ReadingChart::seriesFor(const QString &unit)
{
    for (Series &s : m_series)
        if (s.used && s.unit == unit)
            return s;
    // Only the first series can be unused (after construction or reset), so it is claimed before
    // any new axis is made.
    if (!m_series.first().used) {
        claimSeries(m_series.first(), unit);
        return m_series.first();
    }
    // A further quantity gets its own axis on the right and its own colours.
    static const QColor kColours[] = {QColor(0, 120, 0), QColor(150, 0, 150), QColor(0, 120, 160),
                                      QColor(160, 100, 0)};
    // The second series takes kColours[0] and the third kColours[1]; the sixth wraps back to
    // kColours[0].
    const QColor colour = kColours[(m_series.size() - 1) % 4];
    Series s;
    // The built-in right axis is used first; once it is showing, each further unit gets a new axis
    // stacked at the right.
    if (!m_plot->yAxis2->visible()) {
        s.axis = m_plot->yAxis2;
        s.axis->setVisible(true);
    } else {
        s.axis = m_plot->axisRect()->addAxis(QCPAxis::atRight);
    }
    s.axis->setBasePen(QPen(colour));
    s.axis->setLabelColor(colour);
    s.axis->setTickLabelColor(colour);
    s.area = addSeriesGraph(m_plot, s.axis, QStringLiteral("Area ") + unit);
    s.area->setPen(QPen(colour));
    QColor fill = colour;
    fill.setAlpha(90);
    s.area->setBrush(QBrush(fill));
    s.line = addSeriesGraph(m_plot, s.axis, QStringLiteral("Line ") + unit);
    s.line->setPen(QPen(colour, 1.5));
    s.marks = addSeriesGraph(m_plot, s.axis, QStringLiteral("Marks ") + unit);
    styleMarks(s.marks);
    claimSeries(s, unit);
    m_series.append(s);
    updateSeriesVisibility();
    // Returns the appended element, not the local s, which is only a copy.
    return m_series.last();
}

void ReadingChart::claimSeries(Series &series, const QString &unit)
{
    series.used = true;
    series.unit = unit;
    const QString title = ReadingQuantity::quantityName(unit);
    series.axis->setLabel(unit.isEmpty() ? title
                                         : title + QStringLiteral(" (") + unit + QLatin1Char(')'));
    // Insulation resistance spans decades: a logarithmic axis shows a rise
    // from megohms to gigohms as it is.
    if (unit == QString(QChar(0x03A9))) {
        series.axis->setScaleType(QCPAxis::stLogarithmic);
        series.axis->setTicker(QSharedPointer<EngineeringLogTicker>::create(unit));
    } else {
        series.axis->setScaleType(QCPAxis::stLinear);
        series.axis->setTicker(QSharedPointer<EngineeringTicker>::create(unit));
    }
}

// Sets the axis range from the series' own min and max and re-places its markers. On a linear
// axis, 229 to 231 is padded by 5% of the span to 228.9..231.1. Then 8% of 2.2 is added on top, so
// the axis ends near 231.28 and over-range marks sit near 231.19. Equal values are padded by 10%
// of their size, or by 1 at zero.
void ReadingChart::scaleSeries(Series &series)
{
    // An unclaimed series, as the first is before any reading, keeps the fixed default range.
    if (!series.used) {
        series.axis->setRange(AxisMin, AxisMax);
        return;
    }
    const bool log = series.axis->scaleType() == QCPAxis::stLogarithmic;
    // A used series with no number yet keeps 1 to 10 before the mark margin is added.
    double lo = 1;
    double hi = 10;
    // A minimum of 2e6 and a maximum of 3e9 give the whole decades 1e6 to 1e10; the 8% margin is
    // then a share of those 4 decades.
    if (series.hasNumber && log) {
        // Whole decades around the values.
        lo = std::pow(10.0, std::floor(std::log10(series.min)));
        hi = std::pow(10.0, std::floor(std::log10(series.max)) + 1);
    } else if (series.hasNumber) {
        lo = series.min;
        hi = series.max;
        const double pad = lo != hi ? (hi - lo) * 0.05 : lo != 0 ? std::fabs(lo) * 0.1 : 1.0;
        lo -= pad;
        hi += pad;
    }
    // Room above the values for the over-range markers.
    double upper;
    double mark;
    double bottom;
    if (log) {
        const double decades = std::log10(hi / lo);
        upper = hi * std::pow(10.0, decades * kMarkMargin);
        mark = hi * std::pow(10.0, decades * kMarkPlace);
        bottom = lo * std::pow(10.0, decades * kMarkPlace);
    } else {
        upper = hi + (hi - lo) * kMarkMargin;
        mark = hi + (hi - lo) * kMarkPlace;
        // bottomX is filled only on log axes, since a linear axis can show non-positive readings,
        // so here the bottom mark height is simply lo.
        bottom = lo;
    }
    series.axis->setRange(lo, upper);
    // Marks are rebuilt on every rescale because their height depends on the range.
    series.marks->data()->clear();
    for (const double x : qAsConst(series.overX))
        series.marks->addData(x, mark);
    for (const double x : qAsConst(series.bottomX))
        series.marks->addData(x, bottom);
}

// Rounds up: 250 points at 100 per page give 3 pages. No points, or 0 per page, give 1.
int ReadingChart::pageCount() const
{
    if (m_pointsPerPage <= 0 || m_points.isEmpty())
        return 1;
    return (m_points.size() + m_pointsPerPage - 1) / m_pointsPerPage;
}

bool ReadingChart::filled() const
{
    return m_btFill->isChecked();
}

void ReadingChart::firstPage()
{
    setPage(1);
}

void ReadingChart::previousPage()
{
    setPage(m_page - 1);
}

void ReadingChart::nextPage()
{
    setPage(m_page + 1);
}

void ReadingChart::lastPage()
{
    setPage(pageCount());
}

void ReadingChart::setPage(int page)
{
    const int p = qBound(1, page, pageCount());
    // An unchanged page returns early, so neither a replot nor pageChanged follows.
    if (p == m_page)
        return;
    m_page = p;
    replot();
}

void ReadingChart::applyPointsPerPage(const QString &text)
{
    // Empty or 0 shows every point on one page.
    bool ok = false;
    const int n = text.toInt(&ok);
    // A number too big for int fails toInt and also falls back to 0.
    m_pointsPerPage = ok ? n : 0;
    // Re-clamps the page: shrinking from 3 pages to 1 moves page 3 to page 1.
    m_page = qBound(1, m_page, pageCount());
    replot();
}

void ReadingChart::replot()
{
    if (m_pointsPerPage > 0) {
        // Page 2 at 100 per page shows 100.5 to 200.5, so the half-point borders frame points 101
        // to 200.
        const double first = double(m_page - 1) * m_pointsPerPage;
        m_plot->xAxis->setRange(first + 0.5, first + m_pointsPerPage + 0.5);
    } else {
        // With all points on one page the range is 0.5 to size + 0.5, and never narrower than one
        // point.
        m_plot->xAxis->setRange(0.5, qMax(1, m_points.size()) + 0.5);
    }
    for (Series &series : m_series)
        scaleSeries(series);
    updateButtons();
    m_plot->replot();
    emit pageChanged(m_page);
}

void ReadingChart::updateButtons()
{
    const int pages = pageCount();
    m_btFirst->setEnabled(m_page > 1);
    m_btPrevious->setEnabled(m_page > 1);
    m_btNext->setEnabled(m_page < pages);
    m_btLast->setEnabled(m_page < pages);
    m_bt10->setText(QString::number(m_page));
}

void ReadingChart::updateSeriesVisibility()
{
    for (const Series &series : qAsConst(m_series)) {
        // Fill shows the shaded area, otherwise the line; the marks stay visible either way.
        series.area->setVisible(filled());
        series.line->setVisible(!filled());
    }
}

// On Windows an existing c:/TestGraph is used. Elsewhere, or when that folder is missing, the
// result is TestGraph under the pictures folder, or under home when the platform reports no
// pictures folder.
QString ReadingChart::defaultSaveFolder()
{
#ifdef Q_OS_WIN
    const QDir fixed(QStringLiteral("c:/TestGraph"));
    if (fixed.exists())
        return QStringLiteral("c:/TestGraph");
#endif
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    return QDir(pictures).filePath(QStringLiteral("TestGraph"));
}

QString ReadingChart::bitmapName(const QDateTime &when) const
{
    // Two saves of the same page within the same minute give the same name.
    return when.toString(QStringLiteral("yyMMddHHmm")) + QStringLiteral("page") +
           QString::number(m_page) + QStringLiteral(".bmp");
}

// Returns the written path, or an empty string after the error is reported; no dialog is shown
// when m_dialogs is null.
QString ReadingChart::saveActiveGraphic()
{
    const QString name = bitmapName(m_clock());
    QDir folder(m_saveFolder);
    const QString path = folder.filePath(name);
    QString cause;
    // The folder is created on the first save; if mkpath fails, the write is skipped.
    if (!folder.exists() && !QDir().mkpath(m_saveFolder))
        cause = QStringLiteral("the folder %1 could not be created")
                    .arg(QDir::toNativeSeparators(m_saveFolder));
    else if (!m_plot->saveBmp(path))
        cause = QStringLiteral("the file could not be written");
    if (!cause.isEmpty()) {
        if (m_dialogs)
            m_dialogs->message(QStringLiteral("Error"),
                               QStringLiteral("Could not save the graphic to %1: %2")
                                   .arg(QDir::toNativeSeparators(path), cause),
                               ConsoleDialogs::Icon::Error);
        return QString();
    }
    // Told only once the file is there.
    if (m_dialogs)
        m_dialogs->message(QString(),
                           QStringLiteral("graphic has saved on ") +
                               QDir::toNativeSeparators(m_saveFolder + QLatin1Char('/')) + name,
                           ConsoleDialogs::Icon::Information);
    return path;
}

void ReadingChart::toggleEnlarge()
{
    // m_form, when set, is the window the plot is sized against; otherwise the top-level window is
    // used.
    QWidget *form = m_form ? m_form : window();
    if (form->height() > 600)
        form->resize(form->width(), 564);
    // The plot counts as enlarged when its top is at most 50 pixels down and a geometry was saved.
    // Any other state saves the current geometry and enlarges.
    if (m_plot->y() <= 50 && m_restoreGeometry.isValid()) {
        m_plot->setGeometry(m_restoreGeometry);
        m_btEnlarge->show();
        m_btRestore->hide();
        m_enlarged = false;
    } else {
        m_restoreGeometry = m_plot->geometry();
        // The enlarged plot fills the form below the top 30 pixels, minus 12 pixels of width and
        // 90 of height, and is raised above the other widgets.
        m_plot->setGeometry(2, 30, form->width() - 12, form->height() - 90);
        m_plot->raise();
        m_btRestore->show();
        m_btEnlarge->hide();
        m_enlarged = true;
    }
    m_plot->replot();
    emit enlargedChanged(m_enlarged);
}
