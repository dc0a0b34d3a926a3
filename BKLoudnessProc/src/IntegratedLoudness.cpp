#include "IntegratedLoudness.h"

#include "LoudnessUnits.h"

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

} // namespace bkloudness
