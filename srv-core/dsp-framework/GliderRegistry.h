#pragma once

#include <cstdint>

// The algorithm's register of gliders that are on their way to a target.
//
// Placeholder: carries the enable switch and the service interface that the
// algorithm and its run loop call; stepping is filled in with the gliders.
class GliderRegistry
{
public:
    GliderRegistry() = default;
    GliderRegistry(const GliderRegistry&) = delete;
    GliderRegistry& operator=(const GliderRegistry&) = delete;

    // While disabled every new target takes effect at once. Enabled after construction.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }

    // Frames between calls of Step and of RemoveFinished; both countdowns restart at 0.
    void SetUpdateIntervals(std::int32_t stepIntervalFrames, std::int32_t cleanUpIntervalFrames);
    std::int32_t GetStepInterval() const { return stepIntervalFrames_; }
    std::int32_t GetCleanUpInterval() const { return cleanUpIntervalFrames_; }

    // Moves every active glider one step (budget <= 0: no limit). Processing thread.
    void Step(std::int32_t budget);
    // Unlinks the gliders that reached their target. Processing thread.
    void RemoveFinished();

private:
    bool enabled_ = true;
    std::int32_t stepIntervalFrames_ = 0;
    std::int32_t cleanUpIntervalFrames_ = 0;
    std::int32_t stepCountdownFrames_ = 0;
    std::int32_t cleanUpCountdownFrames_ = 0;
};
