// Millisecond tick counts as the kit's frames report them.
#pragma once

#include <cstdint>

namespace mivokit {

// A reading of a millisecond counter cut to 32 bits: it wraps to 0 about every 49.7 days.
using TickCount = std::uint32_t;

// The milliseconds from `earlier` to `later`, taken modulo 2^32, so the answer stays right across
// the wrap for intervals below 2^32 ms (and reads as a huge interval when `later` lies before
// `earlier`).
constexpr std::uint32_t ticksBetween(TickCount earlier, TickCount later) noexcept
{
    return later - earlier;
}

// True when `deadline` has come at `now`: it lies at most 2^31 - 1 ms in the past. Deadlines are
// compared this way, never with <, which fails at the wrap.
constexpr bool tickReached(TickCount deadline, TickCount now) noexcept
{
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

} // namespace mivokit
