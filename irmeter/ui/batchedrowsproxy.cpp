/*
 * Shows a view the source's first m_shown rows, all read straight from the source by row number.
 * Rows appended past m_shown stay hidden: the first one raises rowsWaiting once, and flush() later
 * announces all of them in one insertion. Insertions and removals that touch shown rows are
 * forwarded at once, and m_inserting and m_removing carry the pending change from the source's
 * "about to" signal to its "done" signal. Moves, column changes and layout changes become resets,
 * which m_resetting pairs up. When the source is destroyed, the proxy resets to empty.
 */
#include "batchedrowsproxy.h"

#include <algorithm>

BatchedRowsProxy::BatchedRowsProxy(QObject *parent) : QAbstractTableModel(parent) {}

void BatchedRowsProxy::setSourceModel(QAbstractItemModel *source)
{
    // The reset wraps the switch so the view drops every old row. The old source's connections are
    // cut so it can no longer drive this proxy.
    beginResetModel();
    for (const QMetaObject::Connection &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    // A new source is shown whole; nothing waits.
    m_shown = source ? source->rowCount() : 0;
    m_inserting = false;
    m_removing = 0;
    m_resetting = false;
    m_waitingTold = false;
    if (source) {
        using M = QAbstractItemModel;
        using P = BatchedRowsProxy;
        m_connections = {
            connect(source, &M::rowsAboutToBeInserted, this, &P::sourceRowsAboutToBeInserted),
            connect(source, &M::rowsInserted, this, &P::sourceRowsInserted),
            connect(source, &M::rowsAboutToBeRemoved, this, &P::sourceRowsAboutToBeRemoved),
            connect(source, &M::rowsRemoved, this, &P::sourceRowsRemoved),
            connect(source, &M::dataChanged, this, &P::sourceDataChanged),
            connect(source, &M::headerDataChanged, this, &P::sourceHeaderDataChanged),
            connect(source, &M::modelAboutToBeReset, this, &P::sourceAboutToBeReset),
            connect(source, &M::modelReset, this, &P::sourceReset),
            connect(source, &QObject::destroyed, this, &P::sourceDestroyed),
            // Moves, column changes and layout changes are rare in a log
            // table; the view takes them as a reset.
            connect(source, &M::rowsAboutToBeMoved, this, &P::sourceAboutToBeReset),
            connect(source, &M::rowsMoved, this, &P::sourceReset),
            connect(source, &M::columnsAboutToBeInserted, this, &P::sourceAboutToBeReset),
            connect(source, &M::columnsInserted, this, &P::sourceReset),
            connect(source, &M::columnsAboutToBeRemoved, this, &P::sourceAboutToBeReset),
            connect(source, &M::columnsRemoved, this, &P::sourceReset),
            connect(source, &M::columnsAboutToBeMoved, this, &P::sourceAboutToBeReset),
            connect(source, &M::columnsMoved, this, &P::sourceReset),
            connect(source, &M::layoutAboutToBeChanged, this, &P::sourceAboutToBeReset),
            connect(source, &M::layoutChanged, this, &P::sourceReset),
        };
    }
    endResetModel();
}

int BatchedRowsProxy::waitingRows() const
{
    // The floor of 0 matters inside a removal: with 10 shown rows and source rows 5..9 removed,
    // the source has 5 rows while m_shown is still 10 until sourceRowsRemoved.
    return m_source ? std::max(0, m_source->rowCount() - m_shown) : 0;
}

int BatchedRowsProxy::flush()
{
    // Cleared even when nothing is added, so the next append raises rowsWaiting again.
    m_waitingTold = false;
    const int added = waitingRows();
    if (added == 0)
        return 0;
    // Example: 100 shown and 130 in the source give one insertion of rows 100..129, and m_shown
    // becomes 130.
    beginInsertRows(QModelIndex(), m_shown, m_shown + added - 1);
    m_shown += added;
    endInsertRows();
    return added;
}

int BatchedRowsProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int BatchedRowsProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QVariant BatchedRowsProxy::data(const QModelIndex &index, int role) const
{
    // Rows held back are treated as absent.
    if (!m_source || !index.isValid() || index.row() >= m_shown)
        return QVariant();
    return m_source->data(m_source->index(index.row(), index.column()), role);
}

QVariant BatchedRowsProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical sections past the shown rows are hidden; horizontal ones pass through.
    if (!m_source || (orientation == Qt::Vertical && section >= m_shown))
        return QVariant();
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags BatchedRowsProxy::flags(const QModelIndex &index) const
{
    if (!m_source || !index.isValid() || index.row() >= m_shown)
        return Qt::NoItemFlags;
    return m_source->flags(m_source->index(index.row(), index.column()));
}

void BatchedRowsProxy::sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    // Rows among the shown ones move the shown rows down: the view must
    // hear of them now to stay row for row with the source.
    if (parent.isValid() || first >= m_shown)
        return;
    // Example: 10 shown, 3 rows inserted at 4 gives proxy rows 4..6, and m_shown becomes 13 when
    // the source finishes.
    beginInsertRows(QModelIndex(), first, last);
    m_inserting = true;
}

void BatchedRowsProxy::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (m_inserting) {
        m_inserting = false;
        m_shown += last - first + 1;
        endInsertRows();
        return;
    }
    // Raised only once per batch, until a flush or until the waiting rows are all removed.
    if (!m_waitingTold && waitingRows() > 0) {
        m_waitingTold = true;
        emit rowsWaiting();
    }
}

void BatchedRowsProxy::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first >= m_shown)
        return;
    // A removal may span shown and waiting rows, and only the shown part is forwarded. Example: 10
    // shown, source rows 8..14 removed gives proxy rows 8..9, m_removing 2, and m_shown 8.
    const int lastShown = std::min(last, m_shown - 1);
    beginRemoveRows(QModelIndex(), first, lastShown);
    m_removing = lastShown - first + 1;
}

void BatchedRowsProxy::sourceRowsRemoved(const QModelIndex &parent, int, int)
{
    if (parent.isValid())
        return;
    // Once no rows wait, the next append must raise rowsWaiting again.
    if (waitingRows() == 0)
        m_waitingTold = false;
    // Zero means the removal touched only waiting rows, so the view has nothing to hear.
    if (m_removing == 0)
        return;
    m_shown -= m_removing;
    m_removing = 0;
    endRemoveRows();
}

void BatchedRowsProxy::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                         const QVector<int> &roles)
{
    if (topLeft.parent().isValid() || topLeft.row() >= m_shown)
        return;
    // The change is clipped to the shown rows.
    const int bottom = std::min(bottomRight.row(), m_shown - 1);
    emit dataChanged(index(topLeft.row(), topLeft.column()), index(bottom, bottomRight.column()),
                     roles);
}

void BatchedRowsProxy::sourceHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Vertical) {
        if (first >= m_shown)
            return;
        last = std::min(last, m_shown - 1);
    }
    emit headerDataChanged(orientation, first, last);
}

void BatchedRowsProxy::sourceAboutToBeReset()
{
    // Several mapped signals can start a reset; only the first begins one, and sourceReset ends it
    // only if it was begun.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void BatchedRowsProxy::sourceReset()
{
    if (!m_resetting)
        return;
    m_resetting = false;
    // After a reset, every source row is shown.
    m_shown = m_source ? m_source->rowCount() : 0;
    m_waitingTold = false;
    endResetModel();
}

void BatchedRowsProxy::sourceDestroyed()
{
    beginResetModel();
    // The source is gone, and its connections go with it.
    m_connections.clear();
    m_source = nullptr;
    m_shown = 0;
    m_inserting = false;
    m_removing = 0;
    m_resetting = false;
    m_waitingTold = false;
    endResetModel();
}
