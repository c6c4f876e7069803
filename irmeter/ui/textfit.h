#ifndef TEXTFIT_H
#define TEXTFIT_H

#include <QString>

class QAbstractButton;
class QTableView;

// Keeps translated texts whole where the form gives a fixed small size:
// a push button may grow to its text, a table column to its header and to
// the text its cells show. The sizes are only ever raised, so a text that
// already fits keeps the size the form gives. GUI thread.
class TextFit
{
public:
    // Width a push button needs to show its text uncut, with its style's
    // margins (not the style's preferred least width of a button).
    static int buttonTextWidth(const QAbstractButton *button);
    // Raises the button's least width to buttonTextWidth().
    static void letButtonGrow(QAbstractButton *button);
    // Width a column of the view needs for its header and for `cellText`.
    static int columnTextWidth(const QTableView *view, int column, const QString &cellText);
    // Raises the column's width to columnTextWidth() where it is narrower.
    static void widenColumn(QTableView *view, int column, const QString &cellText);
};

#endif // TEXTFIT_H
