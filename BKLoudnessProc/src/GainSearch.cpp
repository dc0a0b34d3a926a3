#include "GainSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkloudness {

namespace {

// NaN reaches nothing; -inf reaches nothing finite.
bool reaches(double lufs, double aimLufs) noexcept
{
    return lufs >= aimLufs;
}

} // namespace

bool climbsOver(double lufs, double previousLufs, double stepDb) noexcept
{
    if (std::isnan(lufs))
        return false;
    if (std::isnan(previousLufs))
        return true;
    return lufs >= previousLufs + plateauSlopeLuPerDb * stepDb;
}

namespace {

// The gain where the parabola through three points (gains[i], lufs[i]), taken as the gain as a
// function of the output, gives `lufs`; NaN unless the outputs rise strictly and are finite.
double inverseParabola(const double* gains, const double* lufs, double at) noexcept
{
    if (!(std::isfinite(lufs[0]) && std::isfinite(lufs[2]) && lufs[0] < lufs[1] && lufs[1] < lufs[2]))
        return std::numeric_limits<double>::quiet_NaN();
    const double a = (at - lufs[1]) * (at - lufs[2]) / ((lufs[0] - lufs[1]) * (lufs[0] - lufs[2]));
    const double b = (at - lufs[0]) * (at - lufs[2]) / ((lufs[1] - lufs[0]) * (lufs[1] - lufs[2]));
    const double c = (at - lufs[0]) * (at - lufs[1]) / ((lufs[2] - lufs[0]) * (lufs[2] - lufs[1]));
    return a * gains[0] + b * gains[1] + c * gains[2];
}

} // namespace

GainSearchResult searchGain(LimitedLoudness& loudness, double fromDb, double fromLufs, double toDb, double goalLufs, bool goalOnly) noexcept
{
    toDb = std::min(toDb, fromDb + largestScanDb);
    double gains[largestScanSteps + 1];
    double lufs[largestScanSteps + 1];
    gains[0] = fromDb;
    lufs[0] = fromLufs;
    GainSearchResult result;
    // The first step counts: below it the output grows with the gain.
    result.loudestLufs = std::isnan(fromLufs) ? -std::numeric_limits<double>::infinity() : fromLufs;
    result.climbedLufs = -std::numeric_limits<double>::infinity();
    bool goalReached = climbsOver(fromLufs, -std::numeric_limits<double>::infinity(), 0.0) && reaches(fromLufs, goalLufs + edgeToleranceLu);
    int steps = 0;
    // The grid's gains above fromDb and below toDb, then toDb; a grid gain within the resolution
    // of either end is left out (a step of a rounding error would decide the plateau).
    double nextGrid = (std::floor(fromDb / gainSearchStepDb) + 1.0) * gainSearchStepDb;
    if (nextGrid - fromDb < gainResolutionDb)
        nextGrid += gainSearchStepDb;
    while (!goalReached && steps < largestScanSteps && gains[steps] < toDb) {
        ++steps;
        gains[steps] = nextGrid < toDb - gainResolutionDb ? nextGrid : toDb;
        nextGrid += gainSearchStepDb;
        lufs[steps] = loudness.lufsAt(gains[steps]);
        ++result.runs;
        if (climbsOver(lufs[steps], lufs[steps - 1], gains[steps] - gains[steps - 1])) {
            result.loudestLufs = std::max(result.loudestLufs, lufs[steps]);
            result.climbedLufs = std::max(result.climbedLufs, lufs[steps]);
            goalReached = reaches(lufs[steps], goalLufs + edgeToleranceLu);
        }
    }
    result.aimsAtGoal = goalReached;
    if (!goalReached && goalOnly) {
        result.gainDb = result.bracketLowDb = result.bracketHighDb = fromDb;
        return result;
    }
    result.aimLufs = goalReached ? goalLufs : result.loudestLufs - edgeToleranceLu;
    // Some step reaches the aim (the loudest that counts does), unless nothing read a finite
    // loudness: then the gain stays at fromDb.
    int reached = 0;
    while (reached <= steps && !reaches(lufs[reached], result.aimLufs))
        ++reached;
    if (reached == 0 || reached > steps) {
        result.gainDb = result.bracketLowDb = result.bracketHighDb = fromDb;
        result.reachedAtStart = reached == 0;
        return result;
    }
    result.bracketLowDb = gains[reached - 1];
    result.bracketHighDb = gains[reached];
    // False position with the Illinois correction: the next gain where the straight line through
    // the bracket's ends meets the aim, the end that stays put halving its weight when it stayed
    // the last time too, so the bracket shrinks from both sides. On the smooth curves of the limited
    // loudness it lands within outputResolutionLu above the aim in a few runs of the model, where
    // halving the step takes ten. Where it fails to halve the bracket (a step-shaped curve), or an
    // end reads -inf or NaN, the next gain halves it instead, so the search ends within
    // largestRunsWithinStep runs on any curve.
    double low = result.bracketLowDb, high = result.bracketHighDb;
    double highOff = lufs[reached] - result.aimLufs;   // >= 0: the output at `high` above the aim
    double lowWeight = lufs[reached - 1] - result.aimLufs, highWeight = highOff;
    int lastMoved = 0;   // -1: low moved last, +1: high
    bool halveNext = false;
    // The first gain tried: where the parabola through the step before the bracket and the
    // bracket's ends (the gain as a function of the output) meets the aim, a little above it, as
    // the search stops anywhere within outputResolutionLu above. The limited loudness bends
    // smoothly over a few dB, so that often lands within the resolution at once.
    double firstGuess = std::numeric_limits<double>::quiet_NaN();
    const double resolution = goalReached ? outputResolutionLu : edgeResolutionLu;
    if (reached >= 2)
        firstGuess = inverseParabola(gains + reached - 2, lufs + reached - 2, result.aimLufs + 0.5 * resolution);
    for (int run = 0; run < largestRunsWithinStep && high - low > gainResolutionDb && highOff > resolution; ++run) {
        const double width = high - low;
        double gain = 0.5 * (low + high);
        bool falsePosition = false;
        if (run == 0 && firstGuess > low && firstGuess < high) {
            gain = firstGuess;
            falsePosition = true;
        } else if (!halveNext && std::isfinite(lowWeight) && std::isfinite(highWeight) && highWeight > lowWeight) {
            const double candidate = high - highWeight * (high - low) / (highWeight - lowWeight);
            if (candidate > low && candidate < high) {
                gain = candidate;
                falsePosition = true;
            }
        }
        const double off = loudness.lufsAt(gain) - result.aimLufs;
        ++result.runs;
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
        halveNext = falsePosition && high - low > 0.5 * width;
    }
    result.gainDb = high;
    return result;
}

} // namespace bkloudness
