#include "GliderRegistry.h"

#include <algorithm>

GliderRegistry::GliderRegistry()
{
    activeHead_.previousActive_ = &activeHead_;
    activeHead_.nextActive_ = &activeHead_;
}

GliderRegistry::~GliderRegistry()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    while (activeHead_.nextActive_ != &activeHead_)
        unlink(*activeHead_.nextActive_);
}

void GliderRegistry::SetUpdateIntervals(std::int32_t stepIntervalFrames, std::int32_t cleanUpIntervalFrames)
{
    stepIntervalFrames_ = stepIntervalFrames;
    cleanUpIntervalFrames_ = cleanUpIntervalFrames;
    stepCountdownFrames_ = 0;
    cleanUpCountdownFrames_ = 0;
}

void GliderRegistry::AdvanceFrame()
{
    // An interval below 1 frame (never set, or set to 0) means every frame;
    // the countdowns then stay at 0 instead of running down without bound.
    if (--stepCountdownFrames_ <= 0)
    {
        stepCountdownFrames_ = std::max(stepCountdownFrames_ + stepIntervalFrames_, 0);
        Step(0);
    }
    if (--cleanUpCountdownFrames_ <= 0)
    {
        cleanUpCountdownFrames_ = std::max(cleanUpCountdownFrames_ + cleanUpIntervalFrames_, 0);
        RemoveFinished();
    }
}

namespace
{
// A countdown of 1 or more after `frames` frames of AdvanceFrame with an
// interval of 1 or more: down by one a frame, back up to the interval on the
// frame it reaches 0.
std::int32_t countedDown(std::int32_t countdown, std::int32_t interval, std::int32_t frames)
{
    if (frames < countdown)
        return countdown - frames;
    return interval - (frames - countdown) % interval;
}
} // namespace

void GliderRegistry::AdvanceFrames(std::int32_t frames)
{
    while (frames > 0)
    {
        // With no glider on its way, steps and clean-ups change nothing: only
        // the countdowns move, which is worked out at once where they run in
        // whole intervals (every countdown and interval 1 or more).
        if (GetActiveCount() == 0 && stepIntervalFrames_ >= 1 && cleanUpIntervalFrames_ >= 1 &&
            stepCountdownFrames_ >= 1 && cleanUpCountdownFrames_ >= 1)
        {
            stepCountdownFrames_ = countedDown(stepCountdownFrames_, stepIntervalFrames_, frames);
            cleanUpCountdownFrames_ = countedDown(cleanUpCountdownFrames_, cleanUpIntervalFrames_, frames);
            return;
        }
        // The frames before the next one on which a step or clean-up falls
        // only count down (a countdown of 0 or less falls due on the next frame).
        const std::int32_t quiet =
            std::min({frames, std::max(stepCountdownFrames_, 1), std::max(cleanUpCountdownFrames_, 1)}) - 1;
        stepCountdownFrames_ -= quiet;
        cleanUpCountdownFrames_ -= quiet;
        frames -= quiet;
        AdvanceFrame();
        --frames;
    }
}

void GliderRegistry::Step(std::int32_t budgetGliders)
{
    // Nothing on its way: no lock needed. A glider linked meanwhile moves at
    // the next step, as when the mutex is taken.
    if (GetActiveCount() == 0)
        return;
    std::unique_lock<std::recursive_mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    Glider* const head = &activeHead_;
    if (GetActiveCount() == 0 || head->nextActive_ == head)
        return;

    if (budgetGliders <= 0)
    {
        for (Glider* g = head->nextActive_; g != head; g = g->nextActive_)
            g->step();
        return;
    }

    Glider* g = head->nextActive_;
    Glider* firstNotStepped = head;
    while (g != head)
    {
        g->step();
        Glider* next = g->nextActive_;
        if (--budgetGliders <= 0)
        {
            // A group moves together: finish it even past the budget.
            while (next != head && g->groupMaster_ != nullptr && next->groupMaster_ == g->groupMaster_)
            {
                g = next;
                g->step();
                next = g->nextActive_;
            }
            firstNotStepped = next;
            break;
        }
        g = next;
    }
    if (firstNotStepped == head)
        return;

    // Rotate the ring so that the next call starts at the first glider not stepped.
    head->previousActive_->nextActive_ = head->nextActive_;
    head->nextActive_->previousActive_ = head->previousActive_;
    head->previousActive_ = firstNotStepped->previousActive_;
    head->nextActive_ = firstNotStepped;
    firstNotStepped->previousActive_->nextActive_ = head;
    firstNotStepped->previousActive_ = head;
}

void GliderRegistry::RemoveFinished()
{
    if (GetActiveCount() == 0)
        return;
    std::unique_lock<std::recursive_mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    Glider* const head = &activeHead_;
    for (Glider* g = head->nextActive_; g != head;)
    {
        Glider* next = g->nextActive_;
        const double distance = g->value_ - g->target_;
        if (g->kind_ == GliderKindStep || g->jumpsToTarget() || (distance < 0 ? -distance : distance) < g->tolerance_)
        {
            unlink(*g);
            g->value_ = *g->writeTarget_;
        }
        g = next;
    }
}

void GliderRegistry::link(Glider& g)
{
    if (g.active_)
        return;
    Glider* master = g.groupMaster_;
    Glider* lastMember = master != nullptr ? master->lastActiveMember_ : nullptr;
    // Members of one group stay next to each other, so a budgeted step never
    // splits them. A group can reach into another algorithm's blocks; its
    // members there are in that algorithm's list, never in this one.
    const bool besideLastMember = lastMember != nullptr && lastMember->active_ && lastMember->registry() == this;
    Glider* after = besideLastMember ? lastMember : activeHead_.previousActive_;
    g.previousActive_ = after;
    g.nextActive_ = after->nextActive_;
    after->nextActive_->previousActive_ = &g;
    after->nextActive_ = &g;
    if (master != nullptr)
        master->lastActiveMember_ = &g;
    g.active_ = true;
    activeCount_.store(GetActiveCount() + 1, std::memory_order_relaxed);
}

void GliderRegistry::unlink(Glider& g)
{
    if (!g.active_)
        return;
    Glider* master = g.groupMaster_;
    if (master != nullptr && master->lastActiveMember_ == &g)
    {
        Glider* previous = g.previousActive_;
        master->lastActiveMember_ = (previous != &activeHead_ && previous->groupMaster_ == master) ? previous : nullptr;
    }
    g.previousActive_->nextActive_ = g.nextActive_;
    g.nextActive_->previousActive_ = g.previousActive_;
    g.previousActive_ = nullptr;
    g.nextActive_ = nullptr;
    g.active_ = false;
    activeCount_.store(GetActiveCount() - 1, std::memory_order_relaxed);
}
