#include "CorrectionPlan.h"

#include "BKLoudnessProc.h"
#include "GainSearch.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkloudness {

namespace {

// How far the output meter (TruePeakMeter) may read a true peak under an ideal reconstruction: on
// clipped material and near-band-edge content limited at any depth, at most 0.04 dB (the 2048-tap
// kernel's own shortfall). A reading within this much under the threshold warns, so that such an
// output whose ideal true peak passes the threshold does not go unwarned. Corrected Linear PCM
// outputs sit 0.06-0.2 dB under the threshold by the meter, so a wider band would warn on them.
constexpr double truePeakMeterToleranceDb = 0.05;

constexpr double nearNyquistMarginDb = 1.6;
constexpr double fullBandMarginDb = 9.0;
constexpr double shortfallScale = 1.6;
// The drive (how far the gained true peak tops the threshold) up to which the margins above were
// measured, and the margin added beyond it. Counted from the threshold, not from the profile's
// ceiling: a 12 dB pull is 12 dB of drive with either profile, and the headroom of Ac3Protect
// (1 dB below the threshold) stays headroom rather than counting as depth.
constexpr double calibratedDriveDb = 12.0;
constexpr double deepDriveMarginPerDb = 0.25;
constexpr double deepDriveMarginDb = 0.45;

// The model's predicted loss below which the limiter counts as idle: the gain stays the
// open-loop one, a pure gain where the limiter does not act.
constexpr double negligibleLossLu = 1e-4;

// The limited loudness of the programme at a gain, with the ceiling the correction will use there.
class ModelledLoudness final : public LimitedLoudness {
public:
    ModelledLoudness(const LoudnessMeasurement& source, const CorrectionSettings& settings, double profileCeiling,
                     LimiterForesight foresight) noexcept
        : source_(source), profile_(limiterProfile(settings.profile)), profileCeiling_(profileCeiling), threshold_(settings.thresholdDbtp),
          foresight_(foresight)
    {
    }

    LimiterModel::Result run(double gainDb) noexcept
    {
        const double ceiling = profileCeiling_ - programmeMarginDb(source_, gainDb, profileCeiling_, threshold_);
        return foresight_.model->run(*foresight_.record, gainDb, ceiling, profile_);
    }

    // The record's own reading of the unlimited output, so that its rounding cancels out.
    double unlimitedLufs() noexcept
    {
        return foresight_.model->run(*foresight_.record, 0.0, std::numeric_limits<double>::infinity(), profile_).lufs;
    }

    double lufsAt(double gainDb) noexcept override { return run(gainDb).lufs; }

private:
    const LoudnessMeasurement& source_;
    LimiterProfile profile_;
    double profileCeiling_;
    double threshold_;
    LimiterForesight foresight_;
};

// The gain the plan applies before its bounds, and the gain that would reach the target (the
// same, unless only a gain beyond the bounds would).
struct LimitedGain {
    double gainDb;
    double reachingGainDb;
};

// The gain whose limited output reaches the loudness that `wantedDb` gives the unlimited one,
// searched from wantedDb up to largestMakeUpDb above it and no higher than upperBoundDb (the
// bounds that lower the gain afterwards: searching beyond them could pick a gain whose bounded
// output is quieter than that of a lower target). Where the limiter cannot give that loudness
// within the range, the least gain that comes within edgeToleranceLu of the loudest it gives.
LimitedGain gainWithLimiter(const LoudnessMeasurement& source, const CorrectionSettings& settings, double profileCeiling,
                            double wantedDb, double upperBoundDb, LimiterForesight foresight) noexcept
{
    ModelledLoudness model(source, settings, profileCeiling, foresight);
    const double unlimited = model.unlimitedLufs();
    if (!std::isfinite(unlimited))
        return {wantedDb, wantedDb};
    const double goal = unlimited + wantedDb;
    const LimiterModel::Result atWanted = model.run(wantedDb);
    if (!atWanted.limited || !(goal - atWanted.lufs > negligibleLossLu))
        return {wantedDb, wantedDb};
    const double reach = wantedDb + largestMakeUpDb;
    const double upper = std::min(reach, upperBoundDb);
    double gain = wantedDb;
    if (upper > wantedDb) {
        const GainSearchResult within = searchGain(model, wantedDb, atWanted.lufs, upper, goal);
        if (within.aimsAtGoal || upper >= reach)
            return {within.gainDb, within.gainDb};
        gain = within.gainDb;
    }
    // The bounds cut the range short of the target: whether a gain beyond them would reach it
    // decides the warning that the target is out of reach.
    const double from = std::max(wantedDb, upper);
    const GainSearchResult beyond = searchGain(model, from, from == wantedDb ? atWanted.lufs : model.lufsAt(from), reach, goal);
    return {gain, beyond.aimsAtGoal ? beyond.gainDb : gain};
}

} // namespace

double programmeMarginDb(const LoudnessMeasurement& source, double gainDb, double profileCeilingDbtp, double thresholdDbtp) noexcept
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
    // Beyond calibratedDriveDb the limiter acts on ever more of the programme's lobes, not only
    // those near its true peak, where the margins above were measured; the detector under-reads
    // some of them by more (0.4 dB on a lobe of pink noise beside 21 kHz bursts, whose loudest lobe
    // it reads within 0.1 dB). Measured by an ideal reconstruction with the release of
    // LimiterGainRule.h, 13-40 dB into the limiter: 21 kHz bursts in pink noise rose up to 0.15 dB
    // above the threshold, a tone alternating with full-band noise 0.16 dB, from 13 and 15 dB of
    // drive on, and no higher from 20 dB on. deepDriveMarginPerDb from calibratedDriveDb on, up to
    // deepDriveMarginDb, covers them with 0.1 dB to spare.
    const double drive = amplitudeToDb(peak) + gainDb - thresholdDbtp;
    const double deepMargin = std::clamp((drive - calibratedDriveDb) * deepDriveMarginPerDb, 0.0, deepDriveMarginDb);
    return std::max(levelMargin, shortfallScale * amplitudeToDb(shortfall)) + deepMargin;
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
    std::optional<double> ceilingGain;
    if (settings.shortTermMaxLufs && std::isfinite(source->maxShortTermLufs))
        ceilingGain = *settings.shortTermMaxLufs - source->maxShortTermLufs;
    double upperBound = std::numeric_limits<double>::infinity();
    if (ceilingGain)
        upperBound = *ceilingGain;
    if (settings.maxBoostDb)
        upperBound = std::min(upperBound, *settings.maxBoostDb);
    LimitedGain planned{settings.targetLufs - integrated, settings.targetLufs - integrated};
    if (foresight.record != nullptr && foresight.model != nullptr && !foresight.record->overflowed())
        planned = gainWithLimiter(*source, settings, profileCeiling, planned.gainDb, upperBound, foresight);
    const double wanted = planned.reachingGainDb;
    double gain = std::min(planned.gainDb, upperBound);
    if (settings.maxReductionDb)
        gain = std::max(gain, *settings.maxReductionDb);
    plan.gainDb = gain;
    plan.ceilingDbtp = profileCeiling - programmeMarginDb(*source, gain, profileCeiling, settings.thresholdDbtp);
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
    if (amplitudeToDb(peak) > settings.thresholdDbtp - truePeakMeterToleranceDb)
        bits |= LoudnessWarningTruePeakOverThreshold;
    return bits;
}

} // namespace bkloudness
