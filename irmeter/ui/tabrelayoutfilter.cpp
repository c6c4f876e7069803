#include "tabrelayoutfilter.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

void TabRelayoutFilter::install(QTabWidget *tabWidget)
{
    if (tabWidget)
        tabWidget->installEventFilter(new TabRelayoutFilter(tabWidget));
}

TabRelayoutFilter::TabRelayoutFilter(QTabWidget *tabWidget)
    : QObject(tabWidget), m_tabWidget(tabWidget)
{}

QList<QSize> TabRelayoutFilter::placement() const
{
    // A hidden widget counts as an invalid size, so showing or hiding one
    // changes the list as well.
    auto shown = [this](const QWidget *widget) {
        return widget && widget->isVisibleTo(m_tabWidget) ? widget->sizeHint() : QSize();
    };
    const QTabBar *bar = m_tabWidget->tabBar();
    return {m_tabWidget->size(),
            shown(bar),
            bar ? bar->minimumSizeHint() : QSize(),
            QSize(int(m_tabWidget->tabPosition()), int(m_tabWidget->tabShape())),
            QSize(m_tabWidget->count(), m_tabWidget->documentMode() ? 1 : 0),
            shown(m_tabWidget->cornerWidget(Qt::TopLeftCorner)),
            shown(m_tabWidget->cornerWidget(Qt::TopRightCorner)),
            shown(m_tabWidget->cornerWidget(Qt::BottomLeftCorner)),
            shown(m_tabWidget->cornerWidget(Qt::BottomRightCorner))};
}

bool TabRelayoutFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_tabWidget || event->type() != QEvent::LayoutRequest)
        return QObject::eventFilter(watched, event);
    QList<QSize> now = placement();
    if (now != m_lastPlacement) {
        m_lastPlacement = std::move(now);
        ++m_passed;
        return false;
    }
    // Only the pages' contents changed: the stack keeps its place, and the
    // layouts of the pages run on their own. The tab widget's size hint
    // follows its pages, so its parent layout must still hear of it.
    ++m_absorbed;
    m_tabWidget->updateGeometry();
    return true;
}
