#include "templatewindow.h"

#include "datamodel.h"
#include "textfit.h"
#include "ui_templatewindow.h"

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
    if (m_liveScrollPending) {
        m_liveScrollPending = false;
        if (m_currentLiveModel)
            fitNumberColumn(ui->tv1, m_currentLiveModel->rowCount());
        ui->tv1->scrollToBottom();
    }
    if (m_storedScrollPending) {
        m_storedScrollPending = false;
        if (m_currentStoredModel)
            fitNumberColumn(ui->tvStored, m_currentStoredModel->rowCount());
        ui->tvStored->scrollToBottom();
    }
    if (m_plotViewPending) {
        m_plotViewPending = false;
        updatePlot1();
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
