#include "GliderRegistry.h"

void GliderRegistry::SetUpdateIntervals(std::int32_t stepIntervalFrames, std::int32_t cleanUpIntervalFrames)
{
    stepIntervalFrames_ = stepIntervalFrames;
    cleanUpIntervalFrames_ = cleanUpIntervalFrames;
    stepCountdownFrames_ = 0;
    cleanUpCountdownFrames_ = 0;
}

void GliderRegistry::Step(std::int32_t)
{
}

void GliderRegistry::RemoveFinished()
{
}
