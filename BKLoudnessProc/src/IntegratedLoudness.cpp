#include "IntegratedLoudness.h"

#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkloudness {

IntegratedLoudness::Result IntegratedLoudness::result() const noexcept
{
    constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
    Result result{minusInfinity, minusInfinity, 0, histogram_.blocksOffered()};
    const LoudnessHistogram::Selection absolute = histogram_.aboveAbsoluteGate();
    if (absolute.count == 0)
        return result;
    result.relativeGateLufs = powerToLufs(absolute.powerSum / static_cast<double>(absolute.count)) + relativeGateLu;
    const LoudnessHistogram::Selection gated = histogram_.above(result.relativeGateLufs);
    result.gatedBlocks = gated.count;
    if (gated.count > 0)
        result.lufs = powerToLufs(gated.powerSum / static_cast<double>(gated.count));
    return result;
}

double IntegratedLoudness::lufsWithGain(double gainDb) const noexcept
{
    // A block passes the absolute gate when its raised loudness lies above it: the source's
    // blocks above absoluteGateLufs - gainDb (all the kept ones when the gain raises them).
    const double absoluteGate = absoluteGateLufs - gainDb;
    const LoudnessHistogram::Selection absolute = gainDb >= 0.0 ? histogram_.aboveAbsoluteGate() : histogram_.above(absoluteGate);
    if (absolute.count == 0)
        return -std::numeric_limits<double>::infinity();
    // The relative gate, on the source's scale: the gain cancels out.
    const double relativeGate = powerToLufs(absolute.powerSum / static_cast<double>(absolute.count)) + relativeGateLu;
    const LoudnessHistogram::Selection gated = histogram_.above(std::max(relativeGate, absoluteGate));
    if (gated.count == 0)
        return -std::numeric_limits<double>::infinity();
    return powerToLufs(gated.powerSum / static_cast<double>(gated.count)) + gainDb;
}

double IntegratedLoudness::gainReaching(double lufs, double* reachedLufs) const noexcept
{
    // Between the gains where a block crosses a gate the loudness is the gain plus a constant, so
    // the step gain += lufs - lufsWithGain(gain) lands on the answer once no crossing lies between.
    // It is kept within a bracket [below, reaching] and halves it wherever it would leave it (a
    // gain at which nothing passes the gates reads -inf).
    constexpr double resolutionDb = 1e-6;
    constexpr int largestSteps = 64;
    // At 0 dB the loudness is the source's, finite: one end of the bracket.
    const double source = result().lufs;
    double below = -std::numeric_limits<double>::infinity(), reaching = std::numeric_limits<double>::infinity();
    double reachingLufs = std::numeric_limits<double>::quiet_NaN();
    if (source >= lufs) {
        reaching = 0.0;
        reachingLufs = source;
    } else {
        below = 0.0;
    }
    double gain = lufs - source;
    for (int step = 0; step < largestSteps; ++step) {
        const double gainLufs = lufsWithGain(gain);
        const double off = gainLufs - lufs;
        if (std::abs(off) <= resolutionDb * 1e-3) {
            if (reachedLufs != nullptr)
                *reachedLufs = gainLufs;
            return gain;
        }
        if (off > 0.0) {
            reaching = gain;
            reachingLufs = gainLufs;
        } else {
            below = gain;
        }
        if (reaching - below <= resolutionDb)
            break;
        double next = gain - off;
        if (!(next > below && next < reaching))
            next = 0.5 * (below + reaching);
        gain = next;
    }
    if (reachedLufs != nullptr)
        *reachedLufs = std::isfinite(reaching) ? reachingLufs : lufsWithGain(gain);
    return std::isfinite(reaching) ? reaching : gain;
}

} // namespace bkloudness
