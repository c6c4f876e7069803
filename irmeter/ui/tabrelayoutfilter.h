#ifndef TABRELAYOUTFILTER_H
#define TABRELAYOUTFILTER_H

#include <QList>
#include <QObject>
#include <QSize>

class QTabWidget;

// A QTabWidget answers every layout request by placing its tab bar and page
// stack again and repainting itself whole. Layout requests reach it whenever
// anything on its pages changes its size hint, for instance a label of the
// measurement panel that shows a new reading; at the cable's rate that would
// repaint the whole window on every frame. This filter lets a layout request
// through only when something the tab widget places has changed (its size, the
// tab bar's size hint or visibility, a corner widget); otherwise it only tells
// the widget's parent layout that the size hint may have changed, and the
// pages lay themselves out as usual. GUI thread.
class TabRelayoutFilter : public QObject
{
    Q_OBJECT
public:
    // Watches `tabWidget`; the filter is owned by it.
    static void install(QTabWidget *tabWidget);

    // Layout requests handled by the tab widget and those answered here.
    int passed() const { return m_passed; }
    int absorbed() const { return m_absorbed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TabRelayoutFilter(QTabWidget *tabWidget);
    // What the tab widget's own layout depends on.
    QList<QSize> placement() const;

    QTabWidget *m_tabWidget;
    QList<QSize> m_lastPlacement;
    int m_passed = 0;
    int m_absorbed = 0;
};

#endif // TABRELAYOUTFILTER_H
