/*
 * Passes the listing to SameCable::find with a kind test: vendor ID, product ID, product name and
 * interface number must all match.
 */
#include "consolecablematch.h"

#include "samecable.h"

namespace {
bool sameKind(const HidDeviceRecord &a, const HidDeviceRecord &b)
{
    return a.vendorId == b.vendorId && a.productId == b.productId && a.product == b.product &&
           a.interfaceNumber == b.interfaceNumber;
}
} // namespace

int ConsoleCableMatch::find(const QList<HidDeviceRecord> &listing, const HidDeviceRecord &cable)
{
    return SameCable::find(listing, cable, sameKind);
}
