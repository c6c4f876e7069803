/*
 * Keeps the header's size hint: sizeHint() measures through QHeaderView once and hands back the
 * kept size until forget() clears it, which happens when the section count falls to zero or rises
 * from it, when a model is set or its header data change, and when the font or style changes. The
 * mutable field lets the const sizeHint() fill it.
 */
#include "uniformheaderview.h"

#include <QEvent>

UniformHeaderView::UniformHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    connect(this, &QHeaderView::sectionCountChanged, this, [this](int oldCount, int newCount) {
        // An empty header measures nothing; its first section is measured.
        if (oldCount == 0 || newCount == 0)
            forget();
    });
}

QSize UniformHeaderView::sizeHint() const
{
    // With no sections the base hint is returned but not kept, so the first real section is what
    // gets measured.
    if (count() == 0)
        return QHeaderView::sizeHint();
    if (!m_hint.isValid())
        m_hint = QHeaderView::sizeHint();
    return m_hint;
}

void UniformHeaderView::setModel(QAbstractItemModel *newModel)
{
    if (model())
        disconnect(model(), &QAbstractItemModel::headerDataChanged, this,
                   &UniformHeaderView::forget);
    QHeaderView::setModel(newModel);
    forget();
    if (newModel)
        connect(newModel, &QAbstractItemModel::headerDataChanged, this, &UniformHeaderView::forget);
}

void UniformHeaderView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forget();
    QHeaderView::changeEvent(event);
}

void UniformHeaderView::forget()
{
    m_hint = QSize();
}
