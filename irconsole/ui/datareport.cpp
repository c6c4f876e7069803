/*
 * Paints the reading table as a paged A4 report. Each page gets a centred title with the print
 * date, a column header, up to RowsPerPage rows of the table's display text and a "The Page n Of
 * total" footer. Positions are in millimetres within the page's paint rectangle, and MmPainter
 * turns them into device units. setupPage must run on the device before render, and render
 * re-counts the table through prepare so that the footer total matches the rows actually drawn.
 */
#include "datareport.h"

#include "readingtable.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// Left edges, in millimetres from the left margin.
const double kHeaderX[ReadingTable::FieldCount] = {8.5, 33.9, 64.3, 99.5, 123.8, 163.0};
const double kDetailX[ReadingTable::FieldCount] = {8.5, 33.9, 65.6, 99.5, 123.8, 164.0};
const double kPrintDateLabelX = 158.8;
const double kPrintDateX = 171.5;
const double kPageLabelX = 8.5;
const double kPageNumberX = 24.3;
const double kOfLabelX = 31.8;
const double kTotalPagesX = 37.0;

// The sans-serif style hint lets another sans font stand in where Arial is not installed.
QFont arial(int pointSize, bool bold = false, bool underline = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(pointSize);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

class MmPainter
{
public:
    // Millimetres to device units is dpi / 25.4: at 1200 dpi, one millimetre is about 47.2 units.
    MmPainter(QPainter &p, QPagedPaintDevice *device)
        : m_p(p), m_x(device->logicalDpiX() / 25.4), m_y(device->logicalDpiY() / 25.4)
    {}
    // Text in a cell starting at x, across the band from top to top+height.
    void text(double x, double top, double width, double height, const QString &s,
              int align = Qt::AlignLeft)
    {
        const QRectF r(x * m_x, top * m_y, width * m_x, height * m_y);
        m_p.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine, s);
    }

private:
    QPainter &m_p;
    double m_x;
    double m_y;
};

} // namespace

DataReport::DataReport(const ReadingTable *table)
    : m_table(table), m_printDate(QDate::currentDate())
{
    prepare();
}

// Rounds up and never returns less than 1, so an empty table still prints one page with headers: 0
// or 37 records give 1, 38 gives 2, 75 gives 3.
int DataReport::totalPages(int records)
{
    if (records <= RowsPerPage)
        return 1;
    return (records + RowsPerPage - 1) / RowsPerPage;
}

void DataReport::prepare()
{
    m_totalPagesText = QString::number(totalPages(m_table ? m_table->size() : 0));
}

void DataReport::setupPage(QPagedPaintDevice *device)
{
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                      QPageLayout::Millimeter));
}

bool DataReport::render(QPagedPaintDevice *device)
{
    prepare();
    QPainter painter;
    if (!painter.begin(device))
        return false;
    MmPainter mm(painter, device);

    // Its height less the footer band gives the footer's top, so the footer sits at the bottom of
    // the printable area whatever the margins are.
    const QRectF area = device->pageLayout().paintRect(QPageLayout::Millimeter);
    const double width = area.width();
    const double footerTop = area.height() - PageFooterMm;
    const int records = m_table ? m_table->size() : 0;
    const int pages = totalPages(records);
    const QString date = QLocale::system().toString(m_printDate, QLocale::ShortFormat);

    for (int page = 0; page < pages; ++page) {
        // The first page exists once painting begins; every later page has to be started
        // explicitly.
        if (page > 0)
            device->newPage();

        // Page header.
        painter.setFont(arial(14, true, true));
        mm.text(0, 0, width, PageHeaderMm, QStringLiteral(" TEST DATA REPORT"), Qt::AlignHCenter);
        // The label must end before the date starts, whatever font stands
        // in for Arial.
        QFont small = arial(8);
        // Room between the label and the date, less half a millimetre, in device units: 171.5 -
        // 158.8 - 0.5 = 12.2 mm. The font shrinks in half-point steps until the label fits,
        // stopping at 4 pt.
        const double labelWidth =
            (kPrintDateX - kPrintDateLabelX - 0.5) * device->logicalDpiX() / 25.4;
        while (small.pointSizeF() > 4 &&
               QFontMetricsF(small, device).horizontalAdvance(QStringLiteral("Print Date:")) >
                   labelWidth)
            small.setPointSizeF(small.pointSizeF() - 0.5);
        painter.setFont(small);
        mm.text(kPrintDateLabelX, 0, kPrintDateX - kPrintDateLabelX, PageHeaderMm,
                QStringLiteral("Print Date:"));
        mm.text(kPrintDateX, 0, width - kPrintDateX, PageHeaderMm, date);

        // Column header.
        painter.setFont(arial(10, true));
        double top = PageHeaderMm;
        for (int f = 0; f < ReadingTable::FieldCount; ++f) {
            // Each cell reaches to the next column's left edge, and the last one reaches to the
            // page width.
            const double right = f + 1 < ReadingTable::FieldCount ? kHeaderX[f + 1] : width;
            mm.text(kHeaderX[f], top, right - kHeaderX[f], ColumnHeaderMm,
                    ReadingTable::fieldTitle(f));
        }
        top += ColumnHeaderMm;

        // Detail rows.
        painter.setFont(arial(9));
        const int first = page * RowsPerPage;
        // The last page takes the remainder: with 80 records, page index 2 draws rows 74 to 79.
        const int last = qMin(records, first + RowsPerPage);
        for (int row = first; row < last; ++row) {
            for (int f = 0; f < ReadingTable::FieldCount; ++f) {
                const double right = f + 1 < ReadingTable::FieldCount ? kDetailX[f + 1] : width;
                mm.text(kDetailX[f], top, right - kDetailX[f], DetailMm,
                        m_table->displayText(row, f));
            }
            top += DetailMm;
        }

        // Page footer.
        painter.setFont(arial(9));
        mm.text(kPageLabelX, footerTop, kPageNumberX - kPageLabelX, PageFooterMm,
                QStringLiteral("The Page"));
        mm.text(kPageNumberX, footerTop, kOfLabelX - kPageNumberX, PageFooterMm,
                QString::number(page + 1));
        mm.text(kOfLabelX, footerTop, kTotalPagesX - kOfLabelX, PageFooterMm, QStringLiteral("Of"));
        mm.text(kTotalPagesX, footerTop, 20.0, PageFooterMm, m_totalPagesText);
    }
    // False when the painter could not finish on the device.
    return painter.end();
}
