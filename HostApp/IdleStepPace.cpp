/*
 * Computes when the next idle step is due and how long the loop may sleep until then.
 */
#include "IdleStepPace.h"

#include <algorithm>
#include <limits>

IdleClock::time_point nextIdleStep(IdleClock::time_point lastStep, IdleClock::time_point lastActivity)
{
    // With activity at 0 ms, a step at 1990 ms is still active (the next comes at 2010 ms), while
    // a step at 2000 ms is resting (the next comes at 2100 ms).
    const bool active = lastStep < lastActivity + kIdleLinger;
    return lastStep + (active ? kActiveIdleInterval : kRestingIdleInterval);
}

std::uint32_t millisecondsUntil(IdleClock::time_point deadline, IdleClock::time_point now)
{
    if (deadline <= now) {
        return 0;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<std::uint32_t>(std::min<std::int64_t>(wait, std::numeric_limits<std::uint32_t>::max()));
}
