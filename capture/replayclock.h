#ifndef REPLAYCLOCK_H
#define REPLAYCLOCK_H

// Where a captured report falls when a capture is played at `speed` times its
// recorded pace: microseconds after the first report. A capture's clock is
// outside input: a damaged or hand-made timestamp can lie anywhere in the
// 64-bit range, so the offset is computed without overflow and held within
// MaxOffsetUs either way (a clock that steps back gives a negative offset).
// Pure arithmetic, callable from any thread.

#include <cstdint>

class ReplayClock
{
public:
    // About 100 years: far beyond any real session, and small enough that a
    // steady-clock time point in nanoseconds can hold it.
    static constexpr int64_t MaxOffsetUs = int64_t(100) * 366 * 24 * 3600 * 1000000;

    // `speed` must be above 0.
    [[nodiscard]] static int64_t offsetUs(int64_t timeUs, int64_t firstUs, double speed);
};

#endif // REPLAYCLOCK_H
