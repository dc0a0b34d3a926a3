#include "CorrectionPlan.h"

#include "BKLoudnessProc.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkloudness {

namespace {

// Rounding of the float output and the true-peak estimates: a peak within this much of the
// threshold counts as on it.
constexpr double truePeakToleranceDb = 0.005;

constexpr double nearNyquistMarginDb = 1.6;
constexpr double fullBandMarginDb = 9.0;
constexpr double shortfallScale = 1.6;

// The most loudness the plan makes up for the limiter, in steps: beyond 20 dB the limiter would
// have to pull the peaks down by more than 20 dB more than the open-loop gain asks.
constexpr double makeUpStepDb = 1.0;
constexpr int largestMakeUpSteps = 20;
// Bisection ends when the gain is known to this (far below what a meter resolves).
constexpr double gainResolutionDb = 0.001;
// The model's predicted loss below which the limiter counts as idle: the gain stays the
// open-loop one, a pure gain where the limiter does not act.
constexpr double negligibleLossLu = 1e-4;

// The gain whose limited output reaches the loudness that `wantedDb` gives the unlimited one.
double gainWithLimiter(const LoudnessMeasurement& source, const CorrectionSettings& settings, double profileCeiling,
                       double wantedDb, LimiterForesight foresight) noexcept
{
    const LimiterProfile profile = limiterProfile(settings.profile);
    auto limited = [&](double gainDb) {
        const double ceiling = profileCeiling - programmeMarginDb(source, gainDb, profileCeiling);
        return foresight.model->run(*foresight.record, gainDb, ceiling, profile);
    };
    // The record's own reading of the unlimited output, so that its rounding cancels out.
    const double unlimited = foresight.model->run(*foresight.record, 0.0, std::numeric_limits<double>::infinity(), profile).lufs;
    if (!std::isfinite(unlimited))
        return wantedDb;
    const double goal = unlimited + wantedDb;
    const LimiterModel::Result atWanted = limited(wantedDb);
    if (!atWanted.limited || !(goal - atWanted.lufs > negligibleLossLu))
        return wantedDb;
    // The limited loudness need not rise with the gain: as the limiter flattens the loud passages,
    // quiet ones rise above the relative gate and pull the integrated loudness down. So the gains
    // are scanned upwards in makeUpStepDb steps for the first that reaches the goal, and bisection
    // finishes within it. Where none does, the target lies beyond what the limiter can give (a
    // programme whose loudness is all in its peaks, as a full-scale tone): more gain would only
    // flatten it further, so the gain stays the open-loop one and the output's miss is reported.
    int reached = 1;
    while (reached <= largestMakeUpSteps && limited(wantedDb + reached * makeUpStepDb).lufs < goal)
        ++reached;
    if (reached > largestMakeUpSteps)
        return wantedDb;
    double low = wantedDb + (reached - 1) * makeUpStepDb, high = wantedDb + reached * makeUpStepDb;
    while (high - low > gainResolutionDb) {
        const double middle = 0.5 * (low + high);
        if (limited(middle).lufs < goal)
            low = middle;
        else
            high = middle;
    }
    return high;
}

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
    // Full-band content (clipped white-noise bursts: level 0.14-0.16 of the peak) rose 1.1-1.3 dB
    // above the ceiling at 44.1 and 48 kHz, with the detector's shortfall at the highest lobe only
    // 0.2 dB: its other lobes are under-read more. fullBandMarginDb * level covers them with 0.1
    // dB to spare and stays above the square-root rule from a level of 0.032 up.
    const double level = std::min(1.0, nearNyquist / peak);
    const double levelMargin = std::max(nearNyquistMarginDb * std::sqrt(level), fullBandMarginDb * level);
    return std::max(levelMargin, shortfallScale * amplitudeToDb(shortfall));
}

CorrectionPlan planCorrection(const std::optional<LoudnessMeasurement>& source, const CorrectionSettings& settings,
                              LimiterForesight foresight) noexcept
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
    double wanted = settings.targetLufs - integrated;
    if (foresight.record != nullptr && foresight.model != nullptr && !foresight.record->overflowed())
        wanted = gainWithLimiter(*source, settings, profileCeiling, wanted, foresight);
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
