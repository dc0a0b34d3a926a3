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

constexpr double nearNyquistMarginDb = 1.6;
constexpr double shortfallScale = 1.6;

} // namespace

double programmeMarginDb(const LoudnessMeasurement& source, double gainDb, double profileCeilingDbtp) noexcept
{
    double peak = 0.0, nearNyquist = 0.0, shortfall = 1.0;
    for (int c = 0; c < source.channels; ++c) {
        peak = std::max(peak, source.truePeak[c]);
        nearNyquist = std::max(nearNyquist, source.nearNyquistLevel[c]);
        shortfall = std::max(shortfall, source.detectorShortfall[c]);
    }
    if (!(peak > 0.0) || amplitudeToDb(peak) + gainDb <= profileCeilingDbtp)
        return 0.0;
    // Measured on the limited output by an ideal reconstruction, driven 0-12 dB into the limiter:
    // clipped masters and hard-clipped noise (near-Nyquist level 0.05-0.06 of the peak) rose up
    // to 0.32 dB, near-Nyquist tones with abrupt edges (0.28-0.7) up to 0.77 dB above the
    // detector's ceiling; nearNyquistMarginDb * sqrt(level / peak) covers them with 0.05-0.2 dB
    // to spare. Where the detector's shortfall at the source's peak is larger (tones at 0.48 of
    // the rate and above with abrupt edges, whose ringing sums over hundreds of samples), the
    // margin follows it: the limited output of a full-scale tone at 0.499 of the rate, cut after
    // 20 ms and given 12 dB, rose up to 1.5 times the source's shortfall above the ceiling.
    const double levelMargin = nearNyquistMarginDb * std::sqrt(std::min(1.0, nearNyquist / peak));
    return std::max(levelMargin, shortfallScale * amplitudeToDb(shortfall));
}

CorrectionPlan planCorrection(const std::optional<LoudnessMeasurement>& source, const CorrectionSettings& settings) noexcept
{
    CorrectionPlan plan;
    const double profileCeiling = settings.thresholdDbtp - limiterProfile(settings.profile).marginDb;
    plan.ceilingDbtp = profileCeiling;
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
    plan.ceilingDbtp = profileCeiling - programmeMarginDb(*source, gain, profileCeiling);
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
