#ifndef LOCALTIMEZONE_H
#define LOCALTIMEZONE_H

// Local time for a process that converts many timestamps. Without TZ, the C
// library checks /etc/localtime with a stat() on every local-time conversion
// (Qt converts a few times per reading), which costs more than the rest of
// formatting a reading. Naming the same file in TZ (":/etc/localtime") keeps
// the zone, its daylight-saving rules included, and lets the library load it
// once. A TZ the user set is left alone. Call on the main thread before any
// other thread starts.
namespace LocalTimeZone {
void pinSystemZone();
}

#endif // LOCALTIMEZONE_H
