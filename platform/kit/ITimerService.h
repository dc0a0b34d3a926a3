// Periodic timers on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>

namespace mivokit {

// Runs callbacks periodically on the GUI thread. Whoever pumps that thread fires the timers: the
// offscreen window's test clock, or a window system's event pump. A timer whose time has come fires
// once when the pump next runs, however late that is (as Windows thread timers do); it does not
// catch up on the periods it missed.
// GUI thread only.
class ITimerService {
public:
    using TimerId = std::uint32_t; // 0 is never a timer

    virtual ~ITimerService() = default;

    // Starts a timer that calls `callback` every `periodMs` milliseconds, the first time one period
    // from now. Returns its id, or 0 (no timer) for a period of 0 or an empty callback. The callback
    // may start and stop timers, its own included.
    virtual TimerId start(std::uint32_t periodMs, std::function<void()> callback) = 0;

    // Stops the timer; false when no timer has that id (already stopped, or never started).
    virtual bool stop(TimerId id) = 0;
};

} // namespace mivokit
