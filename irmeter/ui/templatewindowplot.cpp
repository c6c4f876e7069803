/*
 * Draws the window's measurement chart and handles the user's work with it. initPlot builds the
 * title row, the legend, a date-time bottom axis mirrored by a bare top axis, one graph and the
 * mouse wiring, and must run before the other methods. Records come in one at a time through
 * addDataToPlot or a whole table at once through changePlotMode; each becomes a key from its
 * timestamp and a value from plotValue. updatePlot1 then refits every value axis and slides the
 * time axis to the latest ViewPoints points of graph 0, with m_valueRange holding graph 0's value
 * range between calls. Mouse press and wheel pick the axes that drag and zoom act on, a selected
 * graph gets a tracer and label that follow the mouse, and the context menu's save action exports
 * the chart.
 */
#include "templatewindow.h"

#include "datamodel.h"
#include "dialoghooks.h"
#include "ui_templatewindow.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMetaEnum>

#include <cmath>

namespace {

// The three parts an axis click can hit; plot1SelectionChangedByUser selects all of them together,
// so a click on a tick label highlights the whole axis.
const QCPAxis::SelectableParts kWholeAxis =
    QCPAxis::spAxis | QCPAxis::spTickLabels | QCPAxis::spAxisLabel;

// Sets `axis` to `range`; a range too small to show (all values equal) keeps
// the axis's current size and is centred on the values instead.
void setCentredRange(QCPAxis *axis, QCPRange range)
{
    // For example, the values 5..5 on an axis now showing 0..10 give a centre of 5 and a half-size
    // of 5, so the axis becomes 0..10 again.
    if (!QCPRange::validRange(range)) {
        const double centre = (range.lower + range.upper) * 0.5;
        const double half = axis->range().size() / 2.0;
        range = QCPRange(centre - half, centre + half);
    }
    axis->setRange(range);
}

} // namespace

// changePlotMode uses graph 0 without a null check, so this must have run first.
void TemplateWindow::initPlot()
{
    QCustomPlot *plot = ui->plot1;

    // The new empty row 0 pushes the axis rect down into row 1 and takes the title above it.
    plot->plotLayout()->insertRow(0);
    m_plotTitle = new QCPTextElement(plot, QString());
    m_plotTitle->setMargins(QMargins(0, 20, 0, 10));
    plot->plotLayout()->addElement(0, 0, m_plotTitle);

    plot->legend->setVisible(true);
    // Legend entries are laid out side by side rather than stacked.
    plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    // The legend itself can't be clicked into a selection; plot1SelectionChangedByUser sets each
    // legend item's selection to match its graph instead.
    plot->legend->setSelectableParts(QCPLegend::spNone);

    // Both x axes share this one ticker, so their tick positions stay the same.
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("yyyy.MM.dd\nHH:mm:s.z"));
    // The step is picked to get close to the ticker's tick count rather than to land on round time
    // values.
    ticker->setTickStepStrategy(QCPAxisTicker::tssMeetTickCount);

    plot->xAxis->setLabel(tr("Date/Time"));
    plot->xAxis->setPadding(20);
    plot->xAxis->setLabelPadding(20);
    plot->xAxis->setTicker(ticker);

    // The top axis is only a frame line that follows the bottom axis.
    plot->xAxis2->setVisible(true);
    plot->xAxis2->setTickLabels(false);
    plot->xAxis2->setTicks(false);
    plot->xAxis2->setSubTicks(false);
    plot->xAxis2->setSelectableParts(QCPAxis::spNone);
    plot->xAxis2->setTicker(ticker);
    // Each range change of the bottom axis, whether from a drag, a zoom or updatePlot1, is copied
    // to the top axis.
    connect(plot->xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), plot->xAxis2,
            QOverload<const QCPRange &>::of(&QCPAxis::setRange));

    plot->yAxis->setLabel(QString());
    plot->yAxis->setPadding(20);
    plot->yAxis2->setVisible(false);

    QCPGraph *graph = plot->addGraph(plot->xAxis, plot->yAxis);
    // Points stay hidden until the graph is selected; plot1SelectionChangedByUser switches them to
    // discs.
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone, 6));
    // A click selects a single data point, which counts as selecting the graph.
    graph->setSelectable(QCP::stSingleData);

    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables |
                          QCP::iSelectAxes);
    plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    // All four axes to start with; plot1MousePress and plot1MouseWheel narrow this on each press
    // and wheel turn.
    plot->axisRect()->setRangeDragAxes(plot->axisRect()->axes());
    plot->axisRect()->setRangeZoomAxes(plot->axisRect()->axes());

    connect(plot, &QCustomPlot::selectionChangedByUser, this,
            &TemplateWindow::plot1SelectionChangedByUser);
    connect(plot, &QCustomPlot::mousePress, this, &TemplateWindow::plot1MousePress);
    connect(plot, &QCustomPlot::mouseWheel, this, &TemplateWindow::plot1MouseWheel);
    connect(plot, &QCustomPlot::mouseMove, this, &TemplateWindow::plot1MouseMove);
    connect(plot, &QCustomPlot::mouseDoubleClick, this, &TemplateWindow::plot1MouseDoubleClick);
    // The filter is there for the context menu handled in eventFilter.
    plot->installEventFilter(this);
    // A replot marks the widget for the window's next paint instead of
    // painting at once.
    plot->setPlottingHint(QCP::phImmediateRefresh, false);
    // The plot fills its whole area with its background before it draws, so
    // nothing beneath it needs painting when it is repainted.
    plot->setAttribute(Qt::WA_OpaquePaintEvent);
}

// IR, Time and COMP records share the DMMDataIR layout, and their resistance is multiplied by
// getUnitMul of its unit; the other modes take their reading as it is. Each cast relies on the
// record's mode matching its real type.
double TemplateWindow::plotValue(const DMMData &record)
{
    // A mode not listed below leaves NaN, so its record shows as a gap.
    double value = std::nan("");
    switch (record.mode) {
    case DMMData::dmIR:
    case DMMData::dmTime:
    case DMMData::dmCOMP: {
        const auto &r = static_cast<const DMMDataIR &>(record);
        value = r.res.value * getUnitMul(r.res.unit);
        break;
    }
    case DMMData::dmPI:
        value = static_cast<const DMMDataPI &>(record).piRatio.value;
        break;
    case DMMData::dmDAR:
        value = static_cast<const DMMDataDAR &>(record).darRatio.value;
        break;
    case DMMData::dmCAP:
        value = static_cast<const DMMDataCAP &>(record).cap.value;
        break;
    case DMMData::dmVOLT:
        value = static_cast<const DMMDataVOLT &>(record).volt.value;
        break;
    case DMMData::dmRES:
        value = static_cast<const DMMDataRES &>(record).res.value;
        break;
    }
    // An infinite reading has no place on a linear axis (it would make the
    // value range unusable); it shows as a gap in the curve, like NaN.
    return std::isfinite(value) ? value : std::nan("");
}

// A null record or graph adds nothing.
void TemplateWindow::addDataToPlot(QSharedPointer<DMMData> record, QCPGraph *graph)
{
    if (!record || !graph)
        return;
    // The key is the timestamp as seconds since the epoch, as the date-time ticker expects.
    const double key = QCPAxisTickerDateTime::dateTimeToKey(record->dateTime);
    const double value = plotValue(*record);
    // Keep the running value range of graph 0 in step, as long as it has
    // seen every point so far; otherwise the next view update rebuilds it.
    const bool inStep = graph == ui->plot1->graph(0) && m_valueRange.points() == graph->dataCount();
    graph->addData(key, value);
    if (inStep)
        m_valueRange.add(value);
}

// The path for a single new reading: it goes onto graph 0, then the view is refitted.
void TemplateWindow::updateDataToPlot(QSharedPointer<DMMData> record)
{
    addDataToPlot(record, ui->plot1->graph(0));
    updatePlot1();
}

// Each call also resets the time axis, so a view the user dragged away is pulled back to the
// latest data; a double click calls it for that purpose.
void TemplateWindow::updatePlot1()
{
    QCustomPlot *plot = ui->plot1;
    QCPGraph *first = plot->graph(0);

    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        bool found = false;
        QCPRange range;
        if (graph == first) {
            // The cached range no longer counts the same points as the graph, for example after a
            // bulk load or a reset, so it is rebuilt from the graph's data.
            if (m_valueRange.points() != graph->dataCount())
                m_valueRange.rebuild(graph);
            found = m_valueRange.found();
            range = QCPRange(m_valueRange.lower(), m_valueRange.upper());
        } else {
            // The other graphs have no cache and are scanned in full.
            range = graph->getValueRange(found);
        }
        if (!found)
            continue; // no value to show: the axis stays where it is
        if (range.lower != range.upper) {
            setCentredRange(graph->valueAxis(), range);
            // A 10% margin around the centre: a range of 0..100 becomes -5..105.
            graph->valueAxis()->scaleRange(1.1);
        } else {
            // A single value keeps the axis's current span and centres it on that value.
            setCentredRange(graph->valueAxis(), range);
        }
    }

    // With more than ViewPoints points, the window runs from point n - ViewPoints to the last
    // point, with the last key on the right edge. For example, with n = ViewPoints + 5 the left
    // edge is the key of point 5.
    const int n = first ? first->dataCount() : 0;
    if (n > ViewPoints) {
        const double lastKey = first->data()->at(n - 1)->key;
        const double firstKey = first->data()->at(n - int(ViewPoints))->key;
        plot->xAxis->setRange(lastKey, lastKey - firstKey, Qt::AlignRight);
    } else {
        // Otherwise all keys of all graphs are fitted in.
        plot->xAxis->rescale(false);
    }

    // Many points can arrive within one frame; they share one replot.
    scheduleReplot();
}

// Every graph of every plot in m_plots is emptied. Resetting the cache makes its count (0) match
// graph 0 again before the refit.
void TemplateWindow::resetPlot()
{
    for (QCustomPlot *plot : qAsConst(m_plots))
        for (int i = 0; i < plot->graphCount(); ++i)
            plot->graph(i)->data()->clear();
    m_valueRange.reset();
    updatePlot1();
}

// The graph, the title and the y label follow the new mode, and when a model is given the graph is
// refilled from it.
void TemplateWindow::changePlotMode(DMMData::DataMode mode, DataModel *model)
{
    resetPlot();

    QCustomPlot *plot = ui->plot1;
    QCPGraph *graph = plot->graph(0);
    // The mode's name as the table's Mode column shows it.
    const QString name = DataModel::modeName(mode);
    graph->setName(name);
    if (m_plotTitle)
        m_plotTitle->setText(name);
    plot->yAxis->setLabel(model ? model->getMainTitle() : QString());

    if (model) {
        // A reload adds the table's records in one go: one sort instead of
        // an insertion per record when the clock went backwards in between.
        const QList<QSharedPointer<DMMData>> records = model->getData();
        QVector<QCPGraphData> points;
        points.reserve(records.size());
        for (const QSharedPointer<DMMData> &record : records) {
            // Null records are skipped, so the graph can end up with fewer points than the table
            // has rows.
            if (record)
                points.append(QCPGraphData(QCPAxisTickerDateTime::dateTimeToKey(record->dateTime),
                                           plotValue(*record)));
        }
        // false tells QCustomPlot the points may be out of order, so it sorts them by key.
        // m_valueRange was emptied by resetPlot and now counts fewer points than the graph, so the
        // updatePlot1 below rebuilds it.
        graph->data()->add(points, false);
    }
    updatePlot1();
}

// The first axis whose line is selected wins, and drag or zoom then acts only on it, in its own
// direction; with no axis selected, every axis moves both ways.
void TemplateWindow::getUsefulAxes(QFlags<Qt::Orientation> &orientations, QList<QCPAxis *> &axes)
{
    const QList<QCPAxis *> all = ui->plot1->axisRect()->axes();
    for (QCPAxis *axis : all) {
        if (axis->selectedParts().testFlag(QCPAxis::spAxis)) {
            orientations = axis->orientation();
            axes = {axis};
            return;
        }
    }
    orientations = Qt::Horizontal | Qt::Vertical;
    axes = all;
}

// Set on each press, so a drag uses the axes selected at that moment.
void TemplateWindow::plot1MousePress(QMouseEvent *event)
{
    Q_UNUSED(event)
    QFlags<Qt::Orientation> orientations;
    QList<QCPAxis *> axes;
    getUsefulAxes(orientations, axes);
    ui->plot1->axisRect()->setRangeDrag(orientations);
    ui->plot1->axisRect()->setRangeDragAxes(axes);
}

// Set on each wheel turn, so the zoom follows the current axis selection.
void TemplateWindow::plot1MouseWheel(QWheelEvent *event)
{
    Q_UNUSED(event)
    QFlags<Qt::Orientation> orientations;
    QList<QCPAxis *> axes;
    getUsefulAxes(orientations, axes);
    ui->plot1->axisRect()->setRangeZoom(orientations);
    ui->plot1->axisRect()->setRangeZoomAxes(axes);
}

// A double click brings back the automatic view after a drag or zoom.
void TemplateWindow::plot1MouseDoubleClick(QMouseEvent *event)
{
    Q_UNUSED(event)
    updatePlot1();
}

// Only items the plot still holds are removed (removeItem deletes them). Both pointers are then
// cleared, which makes plot1MouseMove stop at its first check.
void TemplateWindow::removeTracer()
{
    QCustomPlot *plot = ui->plot1;
    if (m_tracer && plot->hasItem(m_tracer))
        plot->removeItem(m_tracer);
    if (m_tracerLabel && plot->hasItem(m_tracerLabel))
        plot->removeItem(m_tracerLabel);
    m_tracer = nullptr;
    m_tracerLabel = nullptr;
}

void TemplateWindow::plot1SelectionChangedByUser()
{
    QCustomPlot *plot = ui->plot1;

    // Any part of an axis selected selects the whole axis.
    const QList<QCPAxis *> axes = plot->axisRect()->axes();
    // Only the first axis with any part selected is widened to the whole axis.
    for (QCPAxis *axis : axes) {
        if (axis->selectedParts() & kWholeAxis) {
            axis->setSelectedParts(kWholeAxis);
            break;
        }
    }

    m_selectedGraph = nullptr;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        const bool selected = graph->selected();
        // The legend can't be selected by a click, so each entry's selection mirrors its graph.
        if (QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(graph))
            item->setSelected(selected);
        if (selected) {
            QColor colour = graph->pen().color();
            // Selected points are drawn as half-transparent discs in the graph's own colour.
            colour.setAlphaF(0.5);
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, 5));
            // With several graphs selected, the tracer follows only the first.
            if (!m_selectedGraph)
                m_selectedGraph = graph;
        } else {
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone, 5));
        }
    }

    // The old tracer and label go first, so no more than one pair exists.
    removeTracer();
    if (!m_selectedGraph)
        return;

    m_tracer = new QCPItemTracer(plot);
    // The overlay layer is QCustomPlot's topmost default layer, so the tracer draws above the
    // graphs.
    m_tracer->setLayer(QStringLiteral("overlay"));
    m_tracer->setSize(8);
    m_tracer->setPen(QPen(QColor(QStringLiteral("#ff8a5c"))));
    m_tracer->setStyle(QCPItemTracer::tsPlus);
    // Without interpolation the tracer snaps to the selected graph's data point nearest the key it
    // is given.
    m_tracer->setInterpolating(false);

    m_tracerLabel = new QCPItemText(plot);
    m_tracerLabel->setLayer(QStringLiteral("overlay"));
    m_tracerLabel->setText(QString());
    m_tracerLabel->setColor(m_selectedGraph->pen().color());
    // Axis-rect ratios run from 0 at the top left to 1 at the bottom right, so (0.99, 0.96)
    // anchors the label's bottom-right corner just inside the bottom-right corner of the plot
    // area.
    m_tracerLabel->position->setType(QCPItemPosition::ptAxisRectRatio);
    m_tracerLabel->position->setCoords(0.99, 0.96);
    m_tracerLabel->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_tracerLabel->setTextAlignment(Qt::AlignLeft);
    m_tracerLabel->setPadding(QMargins(5, 5, 5, 5));
}

void TemplateWindow::plot1MouseMove(QMouseEvent *event)
{
    if (!m_tracer || !m_selectedGraph)
        return;
    QCustomPlot *plot = ui->plot1;

    // The mouse's x pixel turned into a time key on the bottom axis.
    const double x = plot->xAxis->pixelToCoord(event->pos().x());
    m_tracer->setGraph(m_selectedGraph);
    m_tracer->setGraphKey(x);
    m_tracer->updatePosition();
    // A queued replot runs on a later pass of the event loop, so a burst of mouse moves leads to
    // few redraws.
    plot->replot(QCustomPlot::rpQueuedReplot);

    // The key of the data point the tracer snapped to, not the raw mouse key.
    const double key = m_tracer->position->key();
    // With the expanded range, a key between two points gives the index of the earlier point.
    const int row = plot->graph(0)->findBegin(x, true);

    // Tracer rows count the points of graph 0; the value text comes from the
    // live table, and stays empty when that table has no such row.
    QString valueText;
    if (m_currentLiveModel && row < m_currentLiveModel->rowCount())
        valueText = m_currentLiveModel->getMainValue(row).toString();

    // The label reads as the bracketed time of the point, the graph name and the table value,
    // separated by a colon.
    if (m_tracerLabel)
        m_tracerLabel->setText(QStringLiteral("[%1] %2:%3")
                                   .arg(QCPAxisTickerDateTime::keyToDateTime(key).toString(
                                            QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                        m_selectedGraph->name(), valueText));
}

// Only a context menu on the widget named plot1 opens the menu; it deletes itself when closed.
bool TemplateWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && watched &&
        watched->objectName() == QLatin1String("plot1")) {
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(ui->actionSaveImage);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    }
    // The event is passed on to the base filter whether or not a menu was opened.
    return QWidget::eventFilter(watched, event);
}

void TemplateWindow::on_actionSaveImage_triggered()
{
    const QString fileName = DialogHooks::getSaveFileName(
        this, tr("Save As"), QString(), QStringLiteral("File(*.jpg *.png *.bmp *.pdf)"));
    if (fileName.isEmpty())
        return;

    // value() gives null when m_plots is empty, and the export then reports failure.
    QCustomPlot *plot = m_plots.value(0);
    const QString suffix = QFileInfo(fileName).suffix();
    bool saved = false;
    // A name without a suffix has no format to save in, so it is reported as a failure.
    if (plot && !suffix.isEmpty()) {
        if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
            // A vector copy of the chart at its on-screen size.
            saved = plot->savePdf(fileName);
        } else {
            // The suffix in capitals names the image format: "chart.png" gives "PNG".
            const QByteArray format = suffix.toUpper().toLatin1();
            // Width and height 0 use the widget's size on screen, at scale 1, the writer's default
            // quality (-1) and a resolution of 96 dots per inch.
            saved = plot->saveRastered(fileName, 0, 0, 1.0, format.constData(), -1, 96,
                                       QCP::ruDotsPerInch);
        }
    }

    if (saved) {
        const auto answer = DialogHooks::message(
            QMessageBox::Question, this, QString(),
            tr("The chart is exported successfully.\r\nDo you want to open this file?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            DialogHooks::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    } else {
        DialogHooks::message(QMessageBox::Information, this, QString(),
                             tr("The chart is exported failed."), QMessageBox::Ok);
    }
}
