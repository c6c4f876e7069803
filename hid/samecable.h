#ifndef SAMECABLE_H
#define SAMECABLE_H

// Finds a cable that was connected again in a device listing, so reading can
// resume on it after the device set changed (the cable was replugged, or
// another device came or went). The same cable is of the same kind (the caller
// says what that means for its device records) and has the same serial number;
// its path may differ, as the system names a replugged device anew. Without a
// serial number two cables of a kind look alike, and taking either could
// record another tester's readings into the session: such a cable is the same
// only while it is the one serial-less cable of its kind in the listing.
// Works for any record with a `serialNumber` that compares with `==` and has
// `isEmpty()`; any thread.

#include <QList>

namespace SameCable {

// Index of `cable` in `listing`, or -1 when the listing does not hold it.
template <class Record, class SameKind>
[[nodiscard]] int find(const QList<Record> &listing, const Record &cable, SameKind sameKind)
{
    int found = -1;
    for (int i = 0; i < listing.size(); ++i) {
        const Record &r = listing.at(i);
        if (!sameKind(r, cable) || !(r.serialNumber == cable.serialNumber))
            continue;
        if (!cable.serialNumber.isEmpty())
            return i;
        if (found != -1)
            return -1;
        found = i;
    }
    return found;
}

} // namespace SameCable

#endif // SAMECABLE_H
