#ifndef CONSOLEREADING_H
#define CONSOLEREADING_H

// The reading the display shows at the moment: what the frame decoder derives
// from a frame and what the recorder stores.

#include <QString>

struct ConsoleReading
{
    QString value;    // what the main digits show, "-" first when negative
    QString unit;     // "V", "Ω", "MΩ", "GΩ" or empty
    QString function; // e.g. "IR:1000V 40GΩ", "DCV  600V"
    QString remark;   // "Continuous", "Timed", "PI", "COMP:NG" or "COMP:GOOD"
};

#endif // CONSOLEREADING_H
