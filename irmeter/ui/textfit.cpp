#include "textfit.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTableView>

namespace {
// Room beside a text so that it does not touch a frame.
constexpr int kTextRoom = 4;
} // namespace

int TextFit::buttonTextWidth(const QAbstractButton *button)
{
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.rect = QRect(0, 0, 200, qMax(20, button->height()));
    // What the style takes off the button's rectangle before the label.
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    const int margins = opt.rect.width() - contents.width();
    return button->fontMetrics().horizontalAdvance(button->text()) + margins + kTextRoom;
}

void TextFit::letButtonGrow(QAbstractButton *button)
{
    const int needed = buttonTextWidth(button);
    if (button->minimumWidth() < needed)
        button->setMinimumWidth(needed);
}

int TextFit::columnTextWidth(const QTableView *view, int column, const QString &cellText)
{
    const int headerWidth = view->horizontalHeader()->sectionSizeHint(column);
    // A cell's text within the item's margins on both sides.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int cellWidth = view->fontMetrics().horizontalAdvance(cellText) + 2 * margin + kTextRoom;
    return qMax(headerWidth, cellWidth);
}

void TextFit::widenColumn(QTableView *view, int column, const QString &cellText)
{
    const int needed = columnTextWidth(view, column, cellText);
    if (view->columnWidth(column) < needed)
        view->setColumnWidth(column, needed);
}
