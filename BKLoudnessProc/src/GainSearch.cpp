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

// The grid of a search: fromDb + k steps, then toDb where it lies off the grid. A grid gain within
// the resolution below toDb gives way to toDb (a step of a rounding error would decide the
// plateau). The steps up to wholeSteps() - 1 lie within wholeScanDb of fromDb.
class Grid {
public:
    Grid(double fromDb, double toDb) noexcept : fromDb_(fromDb), toDb_(std::min(toDb, fromDb + largestScanDb))
    {
        if (!(toDb_ - fromDb_ >= gainResolutionDb))
            return;
        const int whole = static_cast<int>(std::floor((toDb_ - fromDb_) / gainSearchStepDb));
        steps_ = toDb_ - (fromDb_ + whole * gainSearchStepDb) < gainResolutionDb ? whole + 1 : whole + 2;
        wholeSteps_ = std::min(steps_, static_cast<int>(wholeScanDb / gainSearchStepDb) + 1);
    }

    int steps() const noexcept { return steps_; }
    int wholeSteps() const noexcept { return wholeSteps_; }
    double gainDb(int k) const noexcept { return k > 0 && k == steps_ - 1 ? toDb_ : fromDb_ + k * gainSearchStepDb; }
    // The step at or below gainDb (the first below the range, the last above it).
    int stepAtOrBelow(double gainDb) const noexcept
    {
        const double k = std::floor((gainDb - fromDb_) / gainSearchStepDb);
        return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(steps_ - 1)));
    }
    // Where a scan from gainDb starts: the step at or below it, no further than the part run whole.
    int scanStart(double gainDb) const noexcept { return std::min(stepAtOrBelow(gainDb), wholeSteps_ - 1); }

private:
    double fromDb_;
    double toDb_;
    int steps_ = 1;
    int wholeSteps_ = 1;
};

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

double scanStartDb(double fromDb, double toDb, double openLoopDb) noexcept
{
    const Grid grid(fromDb, toDb);
    return grid.gainDb(grid.scanStart(openLoopDb));
}

GainSearchResult searchGain(LimitedLoudness& loudness, double fromDb, double toDb, double startDb, double goalLufs) noexcept
{
    const Grid grid(fromDb, toDb);
    double gains[largestScanSteps];
    double lufs[largestScanSteps];
    bool asked[largestScanSteps] = {};
    GainSearchResult result;
    auto lufsAt = [&](int k) {
        if (!asked[k]) {
            gains[k] = grid.gainDb(k);
            lufs[k] = loudness.lufsAt(gains[k]);
            asked[k] = true;
            ++result.runs;
        }
        return lufs[k];
    };
    // The first step counts: below it the output grows with the gain.
    auto counts = [&](int k) {
        return k == 0 ? !std::isnan(lufsAt(0)) : climbsOver(lufsAt(k), lufsAt(k - 1), grid.gainDb(k) - grid.gainDb(k - 1));
    };
    // Beyond the part run whole, the range goes on while the climb does: it ends after two steps in
    // a row that do not count (one alone may be the model's unevenness, the climb going on after
    // it). Where the climb has stopped within the part run whole, no step beyond it is run.
    auto endsTheRange = [&](int k) { return k >= grid.wholeSteps() && !counts(k - 1) && !counts(k - 2); };
    result.loudestLufs = std::numeric_limits<double>::quiet_NaN();
    // Upwards from the step at or below the start, up to the first step that counts and reaches the
    // goal: that step counts on the whole range too, so the loudest output there reaches the goal
    // and the aim is the goal either way. Where the start itself reaches the goal a lower step may
    // too: the whole range decides then.
    const int start = grid.scanStart(startDb);
    int reached = -1;
    if (start == 0 || !reaches(lufsAt(start), goalLufs)) {
        for (int k = start; k < grid.steps() && reached < 0 && !endsTheRange(k); ++k) {
            if ((k > start || k == 0) && counts(k) && reaches(lufsAt(k), goalLufs))
                reached = k;
        }
    }
    if (reached >= 0) {
        // The least gain reaching it lies in the first step scanned that reaches it.
        result.aimsAtGoal = true;
        result.aimLufs = goalLufs;
        reached = start;
        while (!reaches(lufs[reached], goalLufs))
            ++reached;
    } else {
        // No step from the start on gives the goal: every step of the range, for the loudest output.
        double loudest = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < grid.steps() && !endsTheRange(k); ++k) {
            if (counts(k))
                loudest = std::max(loudest, lufs[k]);
        }
        result.loudestLufs = loudest;
        result.aimsAtGoal = reaches(loudest, goalLufs);
        result.aimLufs = result.aimsAtGoal ? goalLufs : loudest;
        // Nothing read a finite loudness: the gain stays at fromDb.
        if (!std::isfinite(loudest)) {
            result.gainDb = result.bracketLowDb = result.bracketHighDb = fromDb;
            return result;
        }
        reached = 0;
        while (!reaches(lufs[reached], result.aimLufs))
            ++reached;
    }
    if (reached == 0) {
        result.gainDb = result.bracketLowDb = result.bracketHighDb = fromDb;
        result.reachedAtStart = true;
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
    if (reached >= 2 && asked[reached - 2])
        firstGuess = inverseParabola(gains + reached - 2, lufs + reached - 2, result.aimLufs + 0.5 * outputResolutionLu);
    for (int run = 0; run < largestRunsWithinStep && high - low > gainResolutionDb && highOff > outputResolutionLu; ++run) {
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
