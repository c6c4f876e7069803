/*
 * Holds the table of known tester cables and answers lookups on it by identifiers, by report size
 * or by kind.
 */
#include "testerkind.h"

namespace {

// The meter's cable carries 64-byte reports; the console's HID serial cable
// ("USB to Serial", found by that product name) 8-byte ones.
const TesterCable Cables[] = {
    {TesterKind::Meter, 0x1A86, 0xE429, "meter", 64, ""},
    {TesterKind::Console, 0x1A86, 0xE008, "console", 8, "USB to Serial"},
};

} // namespace

// The pointer is to a static table, valid for the whole program; count is set to 2.
const TesterCable *testerCables(int *count)
{
    *count = int(sizeof Cables / sizeof Cables[0]);
    return Cables;
}

TesterKind testerKindOf(uint16_t vendorId, uint16_t productId)
{
    for (const TesterCable &cable : Cables) {
        if (cable.vendorId == vendorId && cable.productId == productId)
            return cable.kind;
    }
    return TesterKind::Unknown;
}

// Returns the first cable with this size. The sizes 64 and 8 differ, so each size maps to one
// kind.
TesterKind testerKindOfReportSize(int reportSize)
{
    for (const TesterCable &cable : Cables) {
        if (cable.reportSize == reportSize)
            return cable.kind;
    }
    return TesterKind::Unknown;
}

// Returns a pointer into the static table, or null for Unknown and any kind without a row.
const TesterCable *testerCable(TesterKind kind)
{
    for (const TesterCable &cable : Cables) {
        if (cable.kind == kind)
            return &cable;
    }
    return nullptr;
}

QString testerKindName(TesterKind kind)
{
    const TesterCable *cable = testerCable(kind);
    // Unknown, or any kind without a cable, prints as "unknown".
    return cable ? QString::fromLatin1(cable->name) : QStringLiteral("unknown");
}
