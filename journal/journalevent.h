#ifndef JOURNALEVENT_H
#define JOURNALEVENT_H

#include <QString>

// What can happen in a session besides readings. The names are the texts
// the journal stores, so they never change once written.
namespace JournalEvent {

enum Kind : int {
    Connected,
    CableLost,
    Reconnected,
    Gap,
    Cleared,
    Exported, // detail: the file written
    OptionsChanged,
};

constexpr int KindCount = OptionsChanged + 1;

// "connected", "cable-lost", ...; empty for a number of no kind.
QString name(int kind);
// The kind called `name`, or -1.
int fromName(const QString &name);

} // namespace JournalEvent

#endif // JOURNALEVENT_H
