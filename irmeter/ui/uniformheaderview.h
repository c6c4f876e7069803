#ifndef UNIFORMHEADERVIEW_H
#define UNIFORMHEADERVIEW_H

#include <QHeaderView>

// A header whose sections all look alike, as the row header of the measurement
// tables does (the models give it no text). QHeaderView measures up to 200
// sections for its size hint again after every inserted row, and a table view
// asks for that hint on every layout; with readings arriving by the thousand
// that measuring would dominate. Here the hint is measured once and kept
// while the header has sections, and measured anew when the font, the style
// or the model's header data change. GUI thread.
class UniformHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit UniformHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel *model) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void forget();

    mutable QSize m_hint;
};

#endif // UNIFORMHEADERVIEW_H
