// The timers of one GUI thread, fired by whoever pumps that thread.
#pragma once

#include "ITimerService.h"
#include "TickCount.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace mivokit {

// Deadlines are tick counts of the given clock and are compared across the 32-bit wrap
// (tickReached), so timers keep running when the counter wraps.
// GUI thread only.
class TimerQueue final : public ITimerService {
public:
    explicit TimerQueue(std::function<TickCount()> clock);

    TimerId start(std::uint32_t periodMs, std::function<void()> callback) override;
    bool stop(TimerId id) override;

    // Fires every timer whose deadline has come by the clock, once each, earliest deadline first
    // (ties in the order the timers were started). A fired timer's next deadline is one period
    // after the one it fired for; a pump so late that this has passed too gets the next deadline
    // one period from now.
    void fireDue();

    // The earliest deadline, or nothing without timers.
    std::optional<TickCount> nextDeadline() const;
    std::size_t size() const noexcept { return timers_.size(); }

private:
    struct Timer {
        std::uint32_t periodMs;
        TickCount deadline;
        // Shared, so that a callback that stops its own timer is not destroyed while it runs.
        std::shared_ptr<std::function<void()>> callback;
    };

    std::function<TickCount()> clock_;
    std::map<TimerId, Timer> timers_;
    TimerId lastId_ = 0;
};

} // namespace mivokit
