#include "replayclock.h"

#include <algorithm>
#include <limits>

int64_t ReplayClock::offsetUs(int64_t timeUs, int64_t firstUs, double speed)
{
    int64_t recordedUs = 0;
    if (__builtin_sub_overflow(timeUs, firstUs, &recordedUs))
        recordedUs = timeUs > firstUs ? std::numeric_limits<int64_t>::max()
                                      : std::numeric_limits<int64_t>::min();
    // Clamped as a double first: converting a double beyond the integer's
    // range is undefined.
    const double scaled = double(recordedUs) / speed;
    return int64_t(std::clamp(scaled, -double(MaxOffsetUs), double(MaxOffsetUs)));
}
