#ifndef ENGINEERINGTICKER_H
#define ENGINEERINGTICKER_H

#include "consoleplotinclude.h"

// Tick labels with an engineering prefix and the axis unit ("10 MΩ",
// "230 V") for the chart's value axes: a linear and a logarithmic ticker.
// Used by the plot on the GUI thread.
class EngineeringTicker : public QCPAxisTicker
{
public:
    explicit EngineeringTicker(const QString &unit) : m_unit(unit) {}

protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;
    // Three significant digits, or as many more as neighbouring ticks need
    // to differ (229.5 V beside 230 V).
    QVector<QString> createLabelVector(const QVector<double> &ticks, const QLocale &locale,
                                       QChar formatChar, int precision) override;

private:
    QString m_unit;
    int m_digits = 3;
};

class EngineeringLogTicker : public QCPAxisTickerLog
{
public:
    explicit EngineeringLogTicker(const QString &unit) : m_unit(unit) {}

protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

private:
    QString m_unit;
};

#endif // ENGINEERINGTICKER_H
