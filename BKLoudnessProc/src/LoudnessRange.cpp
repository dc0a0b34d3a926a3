#include "LoudnessRange.h"

#include "LoudnessUnits.h"

#include <cmath>
#include <limits>

namespace bkloudness {

LoudnessRange::Result LoudnessRange::result() const noexcept
{
    constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
    Result result{0.0, minusInfinity, minusInfinity, 0};
    const LoudnessHistogram::Selection absolute = histogram_.aboveAbsoluteGate();
    if (absolute.count == 0)
        return result;
    const double gateLufs = powerToLufs(absolute.powerSum / static_cast<double>(absolute.count)) + relativeGateLu;
    const uint64_t count = histogram_.above(gateLufs).count;
    if (count == 0)
        return result;
    // Nearest rank of the sorted gated values, as in the reference code of Tech 3342.
    const double last = static_cast<double>(count - 1);
    const auto lowRank = static_cast<uint64_t>(std::llround(last * lowPercentile));
    const auto highRank = static_cast<uint64_t>(std::llround(last * highPercentile));
    result.lowLufs = histogram_.loudnessAtRank(gateLufs, lowRank);
    result.highLufs = histogram_.loudnessAtRank(gateLufs, highRank);
    result.rangeLu = result.highLufs - result.lowLufs;
    result.values = count;
    return result;
}

} // namespace bkloudness
