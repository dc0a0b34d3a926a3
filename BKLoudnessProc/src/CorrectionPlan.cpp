#include "CorrectionPlan.h"

#include "BKLoudnessProc.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>

namespace bkloudness {

namespace {

// Rounding of the float output and the true-peak estimates: a peak within this much of the
// threshold counts as on it.
constexpr double truePeakToleranceDb = 0.005;

} // namespace

CorrectionPlan planCorrection(const std::optional<LoudnessMeasurement>& source, const CorrectionSettings& settings) noexcept
{
    CorrectionPlan plan;
    if (!source) {
        plan.warningBits = LoudnessWarningNoAnalysis;
        return plan;
    }
    const double integrated = source->integrated.lufs;
    if (!std::isfinite(integrated)) {
        plan.warningBits = LoudnessWarningSourceNotMeasurable | LoudnessWarningTargetUnreachable;
        return plan;
    }
    const double wanted = settings.targetLufs - integrated;
    double gain = wanted;
    std::optional<double> ceilingGain;
    if (settings.shortTermMaxLufs && std::isfinite(source->maxShortTermLufs)) {
        ceilingGain = *settings.shortTermMaxLufs - source->maxShortTermLufs;
        gain = std::min(gain, *ceilingGain);
    }
    if (settings.maxBoostDb)
        gain = std::min(gain, *settings.maxBoostDb);
    if (settings.maxReductionDb)
        gain = std::max(gain, *settings.maxReductionDb);
    plan.gainDb = gain;
    if (std::abs(gain - wanted) > targetToleranceLu)
        plan.warningBits |= LoudnessWarningTargetUnreachable;
    if (ceilingGain && gain > *ceilingGain + shortTermCeilingToleranceLu)
        plan.warningBits |= LoudnessWarningShortTermCeiling;
    return plan;
}

uint32_t checkCorrectedOutput(const LoudnessMeasurement& output, const CorrectionSettings& settings) noexcept
{
    uint32_t bits = 0;
    const double integrated = output.integrated.lufs;
    if (!std::isfinite(integrated) || std::abs(integrated - settings.targetLufs) > targetToleranceLu)
        bits |= LoudnessWarningOutputMissesTarget;
    if (settings.shortTermMaxLufs && output.maxShortTermLufs > *settings.shortTermMaxLufs + shortTermCeilingToleranceLu)
        bits |= LoudnessWarningShortTermCeiling;
    double peak = 0.0;
    for (int c = 0; c < output.channels; ++c)
        peak = std::max(peak, output.truePeak[c]);
    if (amplitudeToDb(peak) > settings.thresholdDbtp + truePeakToleranceDb)
        bits |= LoudnessWarningTruePeakOverThreshold;
    return bits;
}

} // namespace bkloudness
