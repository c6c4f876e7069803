#ifndef FRAMELAYOUTS_H
#define FRAMELAYOUTS_H

#include "dmmdata.h"
#include "framereader.h"

#include <QDateTime>
#include <QSharedPointer>

// The payload layout of one mode in one frame type, as the decoders use it.
struct FrameLayout
{
    // Frame bytes from the first header byte through the last byte the layout
    // reads; a shorter frame (checksum not counted) cannot be decoded.
    int minSize;
    // A new record of the mode's class, stamped with `stamp` and filled from a
    // frame of at least minSize bytes.
    QSharedPointer<DMMData> (*decode)(const FrameReader &frame, const QDateTime &stamp);
};

// The sixteen layouts of the tester's frames: for each mode byte one live
// (type 2) and one stored (type 3) layout. Each is written as a table of
// fields in framelayouts.cpp, some after a start they share with other
// layouts. Constant data; any thread.
class FrameLayouts
{
public:
    // Null for a mode byte that is no mode.
    static const FrameLayout *live(int mode);
    static const FrameLayout *stored(int mode);
};

#endif // FRAMELAYOUTS_H
