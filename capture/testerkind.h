#ifndef TESTERKIND_H
#define TESTERKIND_H

// Which tester a USB device is, from its identifiers: the one place that maps
// cables to the decoders that read them.

#include <QString>

#include <cstdint>

enum class TesterKind { Unknown, Meter, Console };

struct TesterCable
{
    TesterKind kind;
    uint16_t vendorId;
    uint16_t productId;
    const char *name;    // as irlog prints it: "meter", "console"
    int reportSize;      // bytes of one input report
    const char *product; // product string a program looks for, may be empty
};

// The cables, one line each.
const TesterCable *testerCables(int *count);

TesterKind testerKindOf(uint16_t vendorId, uint16_t productId);
// For captures without a device descriptor: the kind whose cable sends
// input reports of this size, or Unknown.
TesterKind testerKindOfReportSize(int reportSize);
const TesterCable *testerCable(TesterKind kind); // null for Unknown
QString testerKindName(TesterKind kind);

#endif // TESTERKIND_H
