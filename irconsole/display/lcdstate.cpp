/*
 * Keeps the display's lit flags and digit captions in two hashes keyed by control name. allNames
 * joins the DispInit names, the digit names and four more. The constructor enters every name as
 * dark and every digit with an empty caption, so the set of keys never changes afterwards. setLit
 * and setCaption log and refuse names that were not entered. Two states compare equal when every
 * flag and caption matches.
 */
#include "lcdstate.h"

#include "consolelogging.h"

#include <QDebug>

namespace {

QStringList barNames()
{
    // The first two bar names differ in case from the rest: Bar0, BAR1, then bar2 to bar30, 31
    // names in all.
    QStringList names{QStringLiteral("Bar0"), QStringLiteral("BAR1")};
    for (int i = 2; i <= 30; ++i)
        names << QStringLiteral("bar%1").arg(i);
    return names;
}

} // namespace

const QStringList &LcdState::dispInitNames()
{
    // A function-local static, built on the first call and shared by every later call.
    static const QStringList names =
        barNames() +
        QStringList{"LabFUL",    "Labclr",   "Labng",    "Shape1",  "Shape2",  "Shape3",  "Shape4",
                    "labdc",     "labt",     "labac",    "labmo",   "Labgo",   "Labv",    "Labo",
                    "Labmo1",    "Labgo1",   "Labto",    "power",   "labs1",   "labs2",   "labs3",
                    "labCOMP",   "labTIME1", "labtime2", "Labtime", "labsave", "labLoad", "labp1",
                    "danger",    "IMoff",    "IMmike",   "IGPower", "powerV1", "powerv2", "powerv3",
                    "T_dPoint1", "Point1",   "Point2",   "Point3",  "LabelF",  "Labgood", "stor1",
                    "Label4"};
    return names;
}

const QStringList &LcdState::digitNames()
{
    static const QStringList names{"LabelA",  "LabelB",  "LabelC", "LabelD",  "Label3",
                                   "Label7",  "Label10", "Label9", "H_Time1", "H_Time2",
                                   "M_Time1", "M_Time2", "stor2"};
    return names;
}

const QStringList &LcdState::allNames()
{
    static const QStringList names =
        dispInitNames() + digitNames() + QStringList{"KD", "CONok", "CONokN", "rsUSB"};
    return names;
}

bool LcdState::isKnown(const QString &name)
{
    return allNames().contains(name);
}

LcdState::LcdState()
{
    for (const QString &name : allNames())
        m_lit.insert(name, false);
    for (const QString &name : digitNames())
        m_caption.insert(name, QString());
    // Before the first frame only the bar-graph scale and the "no link"
    // indicator are shown.
    m_lit[QStringLiteral("KD")] = true;
    m_lit[QStringLiteral("CONokN")] = true;
}

bool LcdState::isLit(const QString &name) const
{
    const auto it = m_lit.constFind(name);
    // An unknown name is logged and reads as dark; no entry is added for it.
    if (it == m_lit.constEnd()) {
        qCWarning(irmConsole) << "LcdState: unknown control" << name;
        return false;
    }
    return it.value();
}

void LcdState::setLit(const QString &name, bool lit)
{
    auto it = m_lit.find(name);
    if (it == m_lit.end()) {
        qCWarning(irmConsole) << "LcdState: unknown control" << name;
        return;
    }
    it.value() = lit;
}

QString LcdState::caption(const QString &name) const
{
    // QHash::value returns an empty string for a name without a caption, and nothing is logged.
    return m_caption.value(name);
}

void LcdState::setCaption(const QString &name, const QString &caption)
{
    if (!m_caption.contains(name)) {
        qCWarning(irmConsole) << "LcdState: no caption on" << name;
        return;
    }
    m_caption[name] = caption;
}

bool LcdState::operator==(const LcdState &other) const
{
    return m_lit == other.m_lit && m_caption == other.m_caption;
}
