// When MivoHost's loop runs its idle step next (the plug-in editor's effEditIdle, then the content's
// idle), and how long it may sleep until then.
//
// While something goes on (input reached the program's windows, the pointer is over the plug-in
// editor, a job runs, a worker waits to be shown) the step comes every kActiveIdleInterval, so the
// plug-in editor follows the pointer and a pass's radar moves smoothly. Once nothing has gone on for
// kIdleLinger the step comes every kRestingIdleInterval: an idle window wakes the process a few
// times a second, not fifty.
#pragma once

#include <chrono>
#include <cstdint>

using IdleClock = std::chrono::steady_clock;

inline constexpr std::chrono::milliseconds kActiveIdleInterval{20};
inline constexpr std::chrono::milliseconds kRestingIdleInterval{100};
inline constexpr std::chrono::milliseconds kIdleLinger{2000};

// The step after the one at `lastStep`, the last sign of activity having come at `lastActivity`:
// one active interval later while the linger after the activity has not ended at `lastStep`, else
// one resting interval later.
IdleClock::time_point nextIdleStep(IdleClock::time_point lastStep, IdleClock::time_point lastActivity);

// Whole milliseconds from `now` to `deadline`, rounded up (a wait that ends early would find the
// deadline not yet come and wait 0 ms again and again until it has); 0 once it has come.
std::uint32_t millisecondsUntil(IdleClock::time_point deadline, IdleClock::time_point now);
