/*
 * Sets up the read-only grid over the reading table. The view takes the table as its model and
 * fixes its size, font, silver colours and column widths. It also follows the table's row inserts,
 * so the newest row becomes current and is scrolled into view.
 */
#include "readinggrid.h"

#include "readingtable.h"

#include <QHeaderView>

// Pixel widths of the columns from left to right. The constructor reads the first FieldCount
// entries, so the table must have no more than six fields.
const int ReadingGrid::ColumnWidths[6] = {54, 92, 72, 90, 109, 158};

ReadingGrid::ReadingGrid(ReadingTable *table, QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("DBGrid1"));
    setModel(table);
    setFixedSize(GridWidth, GridHeight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);

    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    horizontalHeader()->setFont(f);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < ReadingTable::FieldCount; ++c)
        setColumnWidth(c, ColumnWidths[c]);
    // The narrow indicator column at the left.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12);
    // Row height follows the font: a 13-pixel line gives 17-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    // A posted record becomes the current one, as the grid shows it at once.
    connect(table, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int, int last) {
                // last is the final row of the inserted range, so when several rows arrive at once
                // the grid lands on the newest one.
                const QModelIndex idx = model()->index(last, 0);
                setCurrentIndex(idx);
                scrollTo(idx);
            });
}
