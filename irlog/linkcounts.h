#ifndef LINKCOUNTS_H
#define LINKCOUNTS_H

#include <QtGlobal>

// What a tester's link has seen: input reports and the serial bytes they
// carried, frames that passed their check, frames that failed it (the
// meter's checksum; the console's line end), times the assembler lost its
// place and skipped bytes, and readings decoded. Plain value.
struct LinkCounts
{
    qint64 reports = 0;
    qint64 serialBytes = 0;
    qint64 frames = 0;
    qint64 checksumErrors = 0;
    qint64 resyncs = 0;
    qint64 readings = 0;
};

#endif // LINKCOUNTS_H
