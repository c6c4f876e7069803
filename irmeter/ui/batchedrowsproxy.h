#ifndef BATCHEDROWSPROXY_H
#define BATCHEDROWSPROXY_H

#include <QAbstractTableModel>
#include <QPointer>

// A flat table model that shows a view its source model's rows, but tells the
// view of rows appended at the end only when flush() is called: many appended
// rows reach the view in one insertion. A view pays for each insertion with
// work that grows with its row count (its header places every section again),
// so a table that grows by a row per reading would cost more with every row;
// flushed once per paint frame, that cost is paid once per frame, whatever
// the number of readings in it.
//
// Everything else passes through at once: rows removed (a clear never leaves a
// removed row in view), rows inserted before the end, data and header changes,
// resets, column and layout changes. Until flush() the view simply shows fewer
// rows than the source holds; every row it shows is the source's row of the
// same number. rowsWaiting() tells when the first appended row is held back,
// so the owner can plan a flush. The source stays the model of record:
// counts, exports and everything else read it directly. GUI thread.
class BatchedRowsProxy : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BatchedRowsProxy(QObject *parent = nullptr);

    // Shows `source` (null: nothing) with all of its rows at once.
    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    // Rows of the source not yet shown.
    int waitingRows() const;
    // Shows the rows appended since the last flush in one insertion; returns
    // how many were added.
    int flush();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The source has rows the view does not show yet; emitted once per batch.
    void rowsWaiting();

private:
    void sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QVector<int> &roles);
    void sourceHeaderDataChanged(Qt::Orientation orientation, int first, int last);
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceDestroyed();

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    int m_shown = 0; // rows the view knows of: the source's first m_shown rows
    // An insertion or removal of shown rows between its two signals.
    bool m_inserting = false;
    int m_removing = 0;
    bool m_resetting = false;
    bool m_waitingTold = false; // rowsWaiting() emitted since the last flush
};

#endif // BATCHEDROWSPROXY_H
