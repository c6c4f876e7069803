#ifndef CONSOLETESTFORM_H
#define CONSOLETESTFORM_H

// The main form with its message boxes and program end answered by the test.

#include "lcdpanel.h"
#include "tfrmtest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class ConsoleTestForm : public TFrmTest
{
public:
    ConsoleTestForm() { setFrameHoldMs(0); }

    QStringList messages;
    int quitRequests = 0;

    bool lit(const char *name) const { return Panel4->state().isLit(QLatin1String(name)); }
    QString caption(const char *name) const { return Panel4->state().caption(QLatin1String(name)); }

protected:
    void showInformation(const QString &text) override { messages << text; }
    void quitApplication() override { ++quitRequests; }
};

// The frame text as the frame assembly hands it on: 20 data bytes given as
// hexadecimal text, with CR LF appended.
inline QString frameText(const char *dataHex)
{
    const QByteArray data = QByteArray::fromHex(dataHex);
    if (data.size() != 20)
        qFatal("frameText: %d data bytes instead of 20", data.size());
    return QString::fromLatin1((data + "\r\n").toHex().toUpper());
}

// The reading as the display shows it: the minus sign, each lit main digit
// ("@" read as L) followed by the decimal separator when its indicator is lit,
// and the unit of the last lit unit control.
struct ShownReading
{
    QString value;
    QString unit;
};

inline ShownReading shownReading(const ConsoleTestForm &form)
{
    ShownReading shown;
    if (form.lit("LabelF"))
        shown.value += QLatin1Char('-');
    const char *const digits[] = {"LabelA", "LabelB", "LabelC", "LabelD"};
    const char *const points[] = {"Point1", "Point2", "Point3", "Labto"};
    for (int i = 0; i < 4; ++i) {
        if (!form.lit(digits[i]))
            continue;
        const QString caption = form.caption(digits[i]);
        shown.value += caption == QLatin1String("@") ? QStringLiteral("L") : caption;
        if (form.lit(points[i]))
            shown.value += form.decimalSeparator;
    }
    const QChar ohm(0x03A9);
    const char *const unitControls[] = {"Labv", "Labo", "Labmo1", "Labgo1"};
    const QString units[] = {QStringLiteral("V"), QString(ohm), QStringLiteral("M") + ohm,
                             QStringLiteral("G") + ohm};
    for (int i = 0; i < 4; ++i) {
        if (form.lit(unitControls[i]))
            shown.unit = units[i];
    }
    return shown;
}

#endif // CONSOLETESTFORM_H
