#include "TimerQueue.h"

#include <algorithm>
#include <vector>

namespace mivokit {

TimerQueue::TimerQueue(std::function<TickCount()> clock) : clock_(std::move(clock)) {}

ITimerService::TimerId TimerQueue::start(std::uint32_t periodMs, std::function<void()> callback)
{
    if (periodMs == 0 || !callback) {
        return 0;
    }
    // Ids are not reused while their timer runs, also after the counter wraps.
    do {
        ++lastId_;
    } while (lastId_ == 0 || timers_.contains(lastId_));
    timers_.emplace(lastId_, Timer{periodMs, clock_() + periodMs,
                                   std::make_shared<std::function<void()>>(std::move(callback))});
    return lastId_;
}

bool TimerQueue::stop(TimerId id)
{
    return timers_.erase(id) > 0;
}

void TimerQueue::fireDue()
{
    const TickCount now = clock_();
    struct Due {
        TimerId id;
        std::uint32_t overdueMs;
    };
    std::vector<Due> due;
    for (const auto& [id, timer] : timers_) {
        if (tickReached(timer.deadline, now)) {
            due.push_back({id, ticksBetween(timer.deadline, now)});
        }
    }
    // The most overdue first; map order (start order) among equals.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.overdueMs > b.overdueMs; });
    for (const Due& entry : due) {
        const auto timer = timers_.find(entry.id);
        if (timer == timers_.end()) {
            continue; // stopped by a callback that ran before
        }
        Timer& t = timer->second;
        t.deadline += t.periodMs;
        if (tickReached(t.deadline, now)) {
            t.deadline = now + t.periodMs;
        }
        const std::shared_ptr<std::function<void()>> callback = t.callback;
        (*callback)();
    }
}

std::optional<TickCount> TimerQueue::nextDeadline() const
{
    if (timers_.empty()) {
        return std::nullopt;
    }
    const TickCount now = clock_();
    // Earliest relative to now, so the comparison holds across the wrap; overdue ones count as 0.
    auto distance = [now](TickCount deadline) { return tickReached(deadline, now) ? 0u : ticksBetween(now, deadline); };
    const auto earliest = std::min_element(timers_.begin(), timers_.end(), [&](const auto& a, const auto& b) {
        return distance(a.second.deadline) < distance(b.second.deadline);
    });
    return earliest->second.deadline;
}

} // namespace mivokit
