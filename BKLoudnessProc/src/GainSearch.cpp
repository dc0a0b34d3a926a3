#include "GainSearch.h"

#include <algorithm>

namespace bkloudness {

GainSearchResult searchGain(LimitedLoudness& loudness, double fromDb, double fromLufs, double toDb, double goalLufs) noexcept
{
    constexpr int largestSteps = static_cast<int>(largestMakeUpDb / gainSearchStepDb);
    toDb = std::min(toDb, fromDb + largestMakeUpDb);
    double gains[largestSteps + 1];
    double lufs[largestSteps + 1];
    gains[0] = fromDb;
    lufs[0] = fromLufs;
    GainSearchResult result;
    result.loudestLufs = fromLufs;
    int steps = 0;
    while (steps < largestSteps && gains[steps] < toDb) {
        ++steps;
        gains[steps] = std::min(fromDb + steps * gainSearchStepDb, toDb);
        lufs[steps] = loudness.lufsAt(gains[steps]);
        result.loudestLufs = std::max(result.loudestLufs, lufs[steps]);
        if (lufs[steps] >= goalLufs + edgeToleranceLu)
            break;
    }
    result.aimsAtGoal = result.loudestLufs >= goalLufs + edgeToleranceLu;
    result.aimLufs = result.aimsAtGoal ? goalLufs : result.loudestLufs - edgeToleranceLu;
    // The loudest step reaches the aim, so some step does.
    int reached = 0;
    while (reached < steps && lufs[reached] < result.aimLufs)
        ++reached;
    if (reached == 0) {
        result.gainDb = result.bracketLowDb = result.bracketHighDb = fromDb;
        return result;
    }
    result.bracketLowDb = gains[reached - 1];
    result.bracketHighDb = gains[reached];
    // False position with the Illinois correction: the next gain where the straight line through
    // the bracket's ends meets the aim, the end that stays put halving its weight when it stayed
    // the last time too, so the bracket shrinks from both sides. On the smooth curves of the limited
    // loudness it lands within outputResolutionLu above the aim in a few runs of the model, where
    // halving the step takes ten.
    double low = result.bracketLowDb, high = result.bracketHighDb;
    double highOff = lufs[reached] - result.aimLufs;   // >= 0: the output at `high` above the aim
    double lowWeight = lufs[reached - 1] - result.aimLufs, highWeight = highOff;
    int lastMoved = 0;   // -1: low moved last, +1: high
    while (high - low > gainResolutionDb && highOff > outputResolutionLu) {
        const double gain = std::clamp(high - highWeight * (high - low) / (highWeight - lowWeight), low, high);
        const double off = loudness.lufsAt(gain) - result.aimLufs;
        if (off >= 0.0) {
            high = gain;
            highOff = highWeight = off;
            if (lastMoved == 1)
                lowWeight *= 0.5;
            lastMoved = 1;
        } else {
            low = gain;
            lowWeight = off;
            if (lastMoved == -1)
                highWeight *= 0.5;
            lastMoved = -1;
        }
    }
    result.gainDb = high;
    return result;
}

} // namespace bkloudness
