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
    double low = result.bracketLowDb, high = result.bracketHighDb;
    while (high - low > gainResolutionDb) {
        const double middle = 0.5 * (low + high);
        if (loudness.lufsAt(middle) < result.aimLufs)
            low = middle;
        else
            high = middle;
    }
    result.gainDb = high;
    return result;
}

} // namespace bkloudness
