#pragma once

#include "Glider.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The algorithm's list of gliders that are on their way to a target.
//
// One registry per algorithm. Gliders link themselves in when they get a new
// target to glide to; the run loop calls Step every step interval and
// RemoveFinished every clean-up interval (AdvanceFrame does both countdowns).
// Only gliders on their way are in the list, so stepping costs nothing for
// idle gliders.
//
// Threads: the recursive mutex serialises the list and the gliders'
// coefficients between the thread that sets targets and configures gliders
// (parameter callbacks, possibly the manager's thread) and the processing
// thread. Step and RemoveFinished never wait for it: when a parameter change
// holds it, they skip this call and the gliders move at the next interval.
// Step, RemoveFinished and AdvanceFrame allocate nothing and call no
// transcendental function.
class GliderRegistry
{
public:
    GliderRegistry();
    // Gliders still linked are unlinked (they keep their values).
    ~GliderRegistry();

    GliderRegistry(const GliderRegistry&) = delete;
    GliderRegistry& operator=(const GliderRegistry&) = delete;

    // While disabled, every new target takes effect at once. True after construction.
    void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
    bool IsEnabled() const { return enabled_.load(std::memory_order_relaxed); }

    // Frames between Step calls and between RemoveFinished calls (both 0 after
    // construction; the algorithm sets 8 and 1000). Also zeroes both countdowns.
    void SetUpdateIntervals(std::int32_t stepIntervalFrames, std::int32_t cleanUpIntervalFrames);
    std::int32_t GetStepInterval() const { return stepIntervalFrames_; }
    std::int32_t GetCleanUpInterval() const { return cleanUpIntervalFrames_; }

    // Countdowns kept by the run loop: frames until the next Step / RemoveFinished.
    std::int32_t GetStepCountdown() const { return stepCountdownFrames_; }
    std::int32_t GetCleanUpCountdown() const { return cleanUpCountdownFrames_; }
    void SetStepCountdown(std::int32_t frames) { stepCountdownFrames_ = frames; }
    void SetCleanUpCountdown(std::int32_t frames) { cleanUpCountdownFrames_ = frames; }

    // The run loop's glider service for one frame: counts both countdowns down
    // and, when one reaches 0 or less, adds its interval back and calls Step(0)
    // or RemoveFinished. From SetUpdateIntervals on, the first frame does both.
    // Processing thread; real-time safe.
    void AdvanceFrame();
    // The same as frames calls of AdvanceFrame.
    void AdvanceFrames(std::int32_t frames);

    // One step of the active gliders. budgetGliders <= 0: every active glider
    // once. Otherwise at most that many from the start of the list (a group under
    // one master is never split); the next call continues after the last glider
    // stepped. Processing thread; real-time safe.
    void Step(std::int32_t budgetGliders);

    // Unlinks every active glider that has reached its target (within its
    // tolerance) and sets its value exactly to the target. Processing thread;
    // real-time safe.
    void RemoveFinished();

    // Number of gliders in the active list.
    std::int32_t GetActiveCount() const { return activeCount_.load(std::memory_order_relaxed); }

    // The mutex that guards the active list and the gliders' coefficients.
    std::recursive_mutex& GetMutex() { return mutex_; }

    // A lock on registry's mutex, or an empty lock when registry is null.
    static std::unique_lock<std::recursive_mutex> lockIfPresent(GliderRegistry* registry)
    {
        return registry != nullptr ? std::unique_lock<std::recursive_mutex>(registry->mutex_)
                                   : std::unique_lock<std::recursive_mutex>();
    }

private:
    friend class Glider;
    friend class GliderTable;

    // Links g into the active list (after its group's most recently linked
    // member when that one is in this list, else at the end). The caller holds the mutex.
    void link(Glider& g);
    // Takes g out of the active list when it is in it. The caller holds the mutex.
    void unlink(Glider& g);

    std::atomic<bool> enabled_{true};
    Glider activeHead_; // sentinel of the circular active list; its list start is activeHead_.nextActive_
    // Changed under the mutex; atomic so that Step and RemoveFinished can see
    // an empty list without taking the mutex on every interval.
    std::atomic<std::int32_t> activeCount_{0};
    std::recursive_mutex mutex_;
    std::int32_t stepIntervalFrames_ = 0;
    std::int32_t cleanUpIntervalFrames_ = 0;
    std::int32_t stepCountdownFrames_ = 0;
    std::int32_t cleanUpCountdownFrames_ = 0;
};
