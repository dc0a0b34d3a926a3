#include "EditorTimer.h"

#include "CSRVGuiEditor.h"

#include <algorithm>
#include <memory>

namespace
{
// Lives as long as the library; only the GUI thread touches it.
std::vector<EditorTimer*> timerList;
} // namespace

const std::vector<EditorTimer*>& editorTimerList()
{
    return timerList;
}

void editorTimerProc(mivokit::ITimerService* service, EditorTimer::TimerId id)
{
    for (EditorTimer* timer : timerList)
    {
        if (timer->getTimerId() == id && timer->getTimerService() == service)
        {
            // A tick inside the owner's own idle (its frame's pump) would idle it a second time,
            // nested. The owner's idle may stop timers and so change the list: walk no further.
            if (!timer->getOwner()->isIdling())
            {
                timer->getOwner()->idle();
            }
            return;
        }
    }
}

EditorTimer::EditorTimer(std::int32_t periodMs, CSRVGuiEditor* owner) : periodMs(periodMs), owner(owner) {}

EditorTimer::~EditorTimer()
{
    stop();
}

bool EditorTimer::start()
{
    if (timerId != 0)
    {
        return true;
    }
    mivokit::ITimerService* timers = owner->getTimerService();
    if (timers == nullptr || periodMs <= 0)
    {
        return false;
    }
    // The service hands out the id only when the timer exists; the first tick comes a period later,
    // by when the id is known.
    auto firedId = std::make_shared<TimerId>(0);
    const TimerId id = timers->start(static_cast<std::uint32_t>(periodMs),
                                     [timers, firedId] { editorTimerProc(timers, *firedId); });
    if (id == 0)
    {
        return false;
    }
    *firedId = id;
    timerId = id;
    service = timers;
    timerList.push_back(this);
    return true;
}

bool EditorTimer::stop()
{
    if (timerId == 0)
    {
        return false;
    }
    // A frame closed from outside (its window destroyed) has taken its timer service with it.
    if (owner->getTimerService() == service)
    {
        service->stop(timerId);
    }
    timerList.erase(std::remove(timerList.begin(), timerList.end(), this), timerList.end());
    timerId = 0;
    service = nullptr;
    return true;
}

bool EditorTimer::setPeriod(std::int32_t newPeriodMs)
{
    if (newPeriodMs == periodMs)
    {
        return false;
    }
    const bool wasRunning = stop();
    periodMs = newPeriodMs;
    return wasRunning ? start() : true;
}
