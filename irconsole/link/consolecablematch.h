#ifndef CONSOLECABLEMATCH_H
#define CONSOLECABLEMATCH_H

// Tells a cable that was connected from the others in a device listing, so
// that reading can resume on it after the device set changed (the cable was
// replugged, or another device came or went). The same cable has the same
// identifiers, product name, serial number and interface number; its path may
// differ, as the system names a replugged device anew. A cable that reports no
// serial number cannot be told from another of its kind: it is the same only
// when it is the one serial-less cable of its kind in the listing.

#include "hidlayer.h"

#include <QList>

namespace ConsoleCableMatch {

// Index of `cable` in `listing`, or -1 when the listing does not hold it.
[[nodiscard]] int find(const QList<HidDeviceRecord> &listing, const HidDeviceRecord &cable);

} // namespace ConsoleCableMatch

#endif // CONSOLECABLEMATCH_H
