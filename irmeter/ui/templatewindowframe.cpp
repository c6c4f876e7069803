#include "templatewindow.h"

#include "batchedrowsproxy.h"
#include "datamodel.h"
#include "textfit.h"
#include "ui_templatewindow.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

void TemplateWindow::scheduleFrame()
{
    if (m_frameTimer.isActive())
        return;
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : qint64(FrameIntervalMs);
    m_frameTimer.start(int(std::max<qint64>(0, FrameIntervalMs - since)));
}

void TemplateWindow::scheduleReplot()
{
    m_replotPending = true;
    scheduleFrame();
}

void TemplateWindow::flushFrame()
{
    m_frameTimer.stop();
    m_sinceFrame.start();

    if (m_panelPending) {
        const QSharedPointer<DMMData> record = m_panelPending;
        m_panelPending.reset();
        updateDataToDisplay(record);
    }
    const bool tablesShown = flushTables();
    if (m_plotViewPending) {
        const qint64 frameAt = m_sinceFrame.msecsSinceReference();
        // Tables and plot take turns while the tables are shown less often
        // than every frame: a frame that showed new rows leaves the plot to
        // the next one, so that no frame carries both, the longest work a
        // frame has. The plot is put off one frame at most: when frames come
        // further apart than the tables' interval, every frame shows rows.
        if (tablesShown && m_tablePace.intervalMs() > FrameIntervalMs && !m_plotPutOff) {
            m_plotPutOff = true;
            m_plotPace.putOff(FrameIntervalMs);
        } else if (m_plotPace.due(frameAt)) {
            m_plotPutOff = false;
            m_plotViewPending = false;
            updatePlot1();
            m_plotPace.shown(frameAt, m_plotPointsPending > StreamRowsPerFrame
                                          ? StreamPlotIntervalMs
                                          : FrameIntervalMs);
            m_plotPointsPending = 0;
        }
    }
    if (m_replotPending) {
        m_replotPending = false;
        // Draws the plot's buffers and marks the widget for the paint below.
        ui->plot1->replot(QCustomPlot::rpQueuedRefresh);
    }

    // Everything asked for so far is done.
    m_frameTimer.stop();

    // One paint of everything that changed since the last frame.
    m_paintPending = false;
    QEvent request(QEvent::UpdateRequest);
    QWidget::event(&request);
}

bool TemplateWindow::flushTables()
{
    if (!m_liveScrollPending && !m_storedScrollPending)
        return false;
    // Counted from frame start to frame start, so that frames a frame
    // interval apart are never held back by the time the last one took.
    const qint64 frameAt = m_sinceFrame.msecsSinceReference();
    if (!m_tablePace.due(frameAt))
        return false;
    QElapsedTimer work;
    work.start();
    const struct
    {
        bool &pending;
        BatchedRowsProxy *rows;
        QTableView *view;
    } tables[] = {{m_liveScrollPending, m_liveRows, ui->tv1},
                  {m_storedScrollPending, m_storedRows, ui->tvStored}};
    int shown = 0;
    for (const auto &table : tables) {
        if (!table.pending)
            continue;
        table.pending = false;
        shown = std::max(shown, table.rows->flush());
        const int rows = table.rows->rowCount();
        fitNumberColumn(table.view, rows);
        table.view->scrollToBottom();
        // The header places its sections again after an insertion, in time
        // proportional to its row count; asking for the last one's place does
        // that now, so that it is measured here rather than in the paint.
        if (rows > 0)
            table.view->verticalHeader()->sectionPosition(rows - 1);
    }
    const qint64 intervalMs = qint64(double(work.nsecsElapsed()) / 1e6 / TableWorkShare);
    const int shortest = shown > StreamRowsPerFrame ? StreamTableIntervalMs : FrameIntervalMs;
    m_tablePace.shown(frameAt,
                      int(std::clamp<qint64>(intervalMs, shortest, qint64(MaxTableIntervalMs))));
    return shown > 0;
}

bool TemplateWindow::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest) {
        // Hold the paint back until a frame interval has passed since the
        // last one; the frame then paints everything that changed meanwhile.
        if (m_sinceFrame.isValid() && m_sinceFrame.elapsed() < FrameIntervalMs) {
            m_paintPending = true;
            scheduleFrame();
            return true;
        }
        flushFrame();
        return true;
    }
    return QWidget::event(event);
}

void TemplateWindow::fitNumberColumn(QTableView *view, int rows)
{
    // Room for seven digits (a million rows) at least, and for every digit of
    // the table's own row count.
    const int digits = std::max(7, int(QString::number(rows).size()));
    TextFit::widenColumn(view, 0, QString(digits, QLatin1Char('0')));
}
