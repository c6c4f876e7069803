#ifndef READINGCHART_H
#define READINGCHART_H

#include <QDateTime>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class QCheckBox;
class QCPAxis;
class QCPGraph;
class QCustomPlot;
class QLineEdit;
class QPushButton;
class QToolButton;
class ConsoleDialogs;

// The chart area below the grid: the chart Chtshow with one point per
// recorded reading, paged by Maxrecord points per page, and its bar with
// the page buttons, saving, enlarging and the fill switch. This widget is
// the bar; the chart itself is a child of the surface given to it (the
// form's scrolled area), so that enlarging can lay it over the form.
class ReadingChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr double AxisMin = -11000;
    static constexpr double AxisMax = 11000;
    static constexpr int DefaultPointsPerPage = 100;

    explicit ReadingChart(ConsoleDialogs *dialogs, QWidget *surface = nullptr,
                          QWidget *parent = nullptr);

    QCustomPlot *plot() const { return m_plot; }

    // A reading's value in display counts: the digits without the decimal
    // separator, with the sign ("19.05" gives 1905, "-0.512" gives -512).
    // Readings without digits only ("LL", "") give no point.
    static bool displayCounts(const QString &value, int *counts);

    // Adds the point of one recorded reading, in the base unit of its unit
    // text ("22.63" "MΩ" is plotted at 22.63e6 on the resistance axis);
    // returns false when the value yields no point. Each quantity has a
    // series and a value axis of its own, resistance on a logarithmic one;
    // an over-range reading is a marker at the top of its axis.
    bool addReading(const QString &value, const QString &unit = QString());
    // Empties the chart (New, "Delete Graphic").
    void reset();

    // Every point in the base unit, in recording order; infinity for an
    // over-range reading.
    QVector<double> points() const { return m_points; }
    // The base units of the series, in the order they appeared.
    QStringList seriesUnits() const;
    // The line series, value axis and over-range markers of one base unit
    // (nullptr for a unit without a series).
    QCPGraph *seriesLine(const QString &unit) const;
    QCPAxis *seriesAxis(const QString &unit) const;
    QCPGraph *seriesMarks(const QString &unit) const;
    int pointsPerPage() const { return m_pointsPerPage; }
    int page() const { return m_page; }
    int pageCount() const;
    bool filled() const;
    bool enlarged() const { return m_enlarged; }

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void setPage(int page);

    // Folder and clock of the bitmap files; tests replace them.
    static QString defaultSaveFolder();
    void setSaveFolder(const QString &folder) { m_saveFolder = folder; }
    QString saveFolder() const { return m_saveFolder; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The bitmap's name for the current page at the given moment.
    QString bitmapName(const QDateTime &when) const;
    // Saves the current page as a bitmap; returns the full path or "" on
    // failure (which has been shown to the user).
    QString saveActiveGraphic();

    // The form whose height enlarging uses (the top-level window when unset).
    void setForm(QWidget *form) { m_form = form; }
    void toggleEnlarge();

signals:
    void enlargedChanged(bool enlarged);
    void pageChanged(int page);

private:
    struct Series
    {
        QString unit;
        bool used = false;
        QCPAxis *axis = nullptr;
        QCPGraph *area = nullptr;
        QCPGraph *line = nullptr;
        QCPGraph *marks = nullptr; // over range on top, nonpositive on a log axis at the bottom
        QVector<double> overX;
        QVector<double> bottomX;
        double min = 0;
        double max = 0;
        bool hasNumber = false;
    };
    const Series *findSeries(const QString &unit) const;
    Series &seriesFor(const QString &unit);
    void claimSeries(Series &series, const QString &unit);
    void scaleSeries(Series &series);

    void applyPointsPerPage(const QString &text);
    void replot();
    void updateButtons();
    void updateSeriesVisibility();

    ConsoleDialogs *m_dialogs;
    QCustomPlot *m_plot;
    QCPGraph *m_area;
    QCPGraph *m_line;
    QLineEdit *m_maxRecord;
    QPushButton *m_btSave;
    QPushButton *m_btFirst;
    QPushButton *m_btPrevious;
    QPushButton *m_btNext;
    QPushButton *m_btLast;
    QPushButton *m_bt10;
    QToolButton *m_btEnlarge;
    QToolButton *m_btRestore;
    QCheckBox *m_btFill;
    QPushButton *m_btNew;
    QWidget *m_form = nullptr;

    QVector<double> m_points;
    QVector<Series> m_series;
    int m_pointsPerPage = DefaultPointsPerPage;
    int m_page = 1;
    bool m_enlarged = false;
    QRect m_restoreGeometry;
    QString m_saveFolder;
    std::function<QDateTime()> m_clock;
};

#endif // READINGCHART_H
