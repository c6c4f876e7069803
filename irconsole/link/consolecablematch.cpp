#include "consolecablematch.h"

namespace {
bool sameKind(const HidDeviceRecord &a, const HidDeviceRecord &b)
{
    return a.vendorId == b.vendorId && a.productId == b.productId && a.product == b.product &&
           a.interfaceNumber == b.interfaceNumber;
}
} // namespace

int ConsoleCableMatch::find(const QList<HidDeviceRecord> &listing, const HidDeviceRecord &cable)
{
    int found = -1;
    for (int i = 0; i < listing.size(); ++i) {
        const HidDeviceRecord &r = listing.at(i);
        if (!sameKind(r, cable) || r.serialNumber != cable.serialNumber)
            continue;
        if (!cable.serialNumber.isEmpty())
            return i;
        // Two alike without a serial number: either may be another tester's.
        if (found != -1)
            return -1;
        found = i;
    }
    return found;
}
