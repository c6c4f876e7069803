/*
 * Turns event kinds into the fixed texts stored in the journal and back, by their position in one
 * name table; numbers outside the kinds become an empty text, unknown texts -1.
 */
#include "journalevent.h"

namespace {
// The order must match the Kind enum, since a kind's number is its index here; the array size
// KindCount makes a missing name a zero entry rather than a shifted one.
const char *const kNames[JournalEvent::KindCount] = {
    "connected", "cable-lost", "reconnected", "gap", "cleared", "exported", "options-changed",
};
} // namespace

QString JournalEvent::name(int kind)
{
    if (kind < 0 || kind >= KindCount)
        return QString();
    return QString::fromLatin1(kNames[kind]);
}

int JournalEvent::fromName(const QString &name)
{
    for (int kind = 0; kind < KindCount; ++kind) {
        if (name == QLatin1String(kNames[kind]))
            return kind;
    }
    return -1;
}
