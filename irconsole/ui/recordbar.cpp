/*
 * Lays out the record bar by hand at fixed pixel positions. Two check boxes sit at the left, with
 * a digits-only seconds edit placed over the blank run inside the interval caption. Four icon
 * buttons are packed against the right edge. The edit's position is computed from the style's
 * indicator metrics and the caption's font metrics, so it follows the font and style in use.
 */
#include "recordbar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

namespace {

// The run of spaces in the caption leaves room for the seconds edit between the lead text and the
// 'S.
const char kIntervalCaption[] = "Sampling Interval              'S";
const char kIntervalLead[] = "Sampling Interval ";

// Flat 25-pixel tool buttons with a standard style icon and a tooltip; the caller positions them.
QToolButton *imageButton(QWidget *parent, const char *name, QStyle::StandardPixmap pixmap,
                         const char *hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(pixmap));
    b->setToolTip(QString::fromLatin1(hint));
    b->setAutoRaise(true);
    b->setFixedSize(25, 25);
    return b;
}

} // namespace

RecordBar::RecordBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("RecordBar"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    setFixedSize(BarWidth, BarHeight);

    m_repeatSet = new QCheckBox(QStringLiteral("Repeat"), this);
    m_repeatSet->setObjectName(QStringLiteral("RepeatSet"));
    // Repeat starts checked and the interval switch unchecked; RecordArea copies both into the
    // recorder at start.
    m_repeatSet->setChecked(true);
    m_repeatSet->move(8, 4);
    // The size must be fixed here, before the next check box is placed from this one's right edge.
    m_repeatSet->adjustSize();

    m_recordSI = new QCheckBox(QString::fromLatin1(kIntervalCaption), this);
    m_recordSI->setObjectName(QStringLiteral("RecordSI"));
    m_recordSI->setChecked(false);
    m_recordSI->move(m_repeatSet->geometry().right() + 24, 4);
    m_recordSI->adjustSize();

    // The seconds edit lies over the blank part of the caption.
    m_recordSITime = new QLineEdit(QStringLiteral("10"), this);
    m_recordSITime->setObjectName(QStringLiteral("RecordSITime"));
    m_recordSITime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    QStyleOptionButton opt;
    opt.initFrom(m_recordSI);
    // The caption text begins after the check indicator and its label spacing, so both are added
    // to reach the text.
    const int indicator = m_recordSI->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt) +
                          m_recordSI->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt);
    const QFontMetrics fm(m_recordSI->font());
    const int lead = fm.horizontalAdvance(QString::fromLatin1(kIntervalLead));
    // The blank is the caption's width less the lead, the 'S and one space. For example, 200 - 110
    // - 14 - 4 gives a 72-pixel blank.
    const int blank = fm.horizontalAdvance(QString::fromLatin1(kIntervalCaption)) - lead -
                      fm.horizontalAdvance(QStringLiteral("'S")) -
                      fm.horizontalAdvance(QLatin1Char(' '));
    // The edit is never narrower than 24 pixels, even when the blank is smaller.
    m_recordSITime->setGeometry(m_recordSI->x() + indicator + lead, 3, qMax(24, blank), 21);
    m_recordSITime->raise();

    m_save = imageButton(this, "SaveR", QStyle::SP_DialogSaveButton, "Save Data");
    m_delete = imageButton(this, "ClearR", QStyle::SP_TrashIcon, "Delete Data");
    m_open = imageButton(this, "OpenR", QStyle::SP_DialogOpenButton, "Open Data");
    m_print = imageButton(this, "MajPrint", QStyle::SP_FileDialogDetailedView, "Print Data");
    // The buttons start 4*30+6 = 126 pixels from the right edge and sit 30 apart. For the
    // 617-pixel bar, x runs 491, 521, 551, 581.
    int x = BarWidth - 4 * 30 - 6;
    for (QToolButton *b : {m_save, m_delete, m_open, m_print}) {
        b->move(x, 0);
        x += 30;
    }
}
