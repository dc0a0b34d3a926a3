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
// kernel's own shortfall; saturated full-band noise up to 0.075 dB). A reading within this much
// under the threshold warns, so that such an output whose ideal true peak passes the threshold
// does not go unwarned. Corrected Linear PCM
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
// A passage counts towards the margin where its loudest point comes within passageReachDb under
// the level that the gain puts on the profile's ceiling (and up to 1 dB more: the share's level
// counts whole): the limiter's ceiling lies under the profile's by the margin itself, and a
// passage's lobes rise above the coarse reading of its loudest point.
constexpr double passageReachDb = 1.0;
constexpr double deepDriveMarginPerDb = 0.25;
constexpr double deepDriveMarginDb = 0.45;

// The output's loudness where the limiter does not act, on the source's scale: the source's
// gating blocks raised by the gain, gated anew.
double openLoopLufs(const LoudnessMeasurement& source, double gainDb) noexcept
{
    return source.blocks != nullptr ? source.blocks->lufsWithGain(gainDb) : source.integrated.lufs + gainDb;
}

// The gain whose output reaches `lufs` where the limiter does not act.
double openLoopGain(const LoudnessMeasurement& source, double lufs) noexcept
{
    return source.blocks != nullptr ? source.blocks->gainReaching(lufs) : lufs - source.integrated.lufs;
}

// The limited loudness of the programme at a gain, with the ceiling the correction will use there.
class ModelledLoudness final : public LimitedLoudness {
public:
    ModelledLoudness(const LoudnessMeasurement& source, const CorrectionSettings& settings, double profileCeiling,
                     LimiterForesight foresight) noexcept
        : source_(source), profile_(limiterProfile(settings.profile)), profileCeiling_(profileCeiling), threshold_(settings.thresholdDbtp),
          foresight_(foresight)
    {
    }

    // The record's own reading of the unlimited output, so that its rounding cancels out: read in
    // the first run of the model (NaN before it).
    double unlimitedLufs() const noexcept { return unlimitedLufs_; }

    double lufsAt(double gainDb) noexcept override
    {
        for (int k = 0; k < kept_; ++k) {
            if (keptGains_[k] == gainDb)
                return keptLufs_[k];
        }
        ++runs_;
        const double ceiling = profileCeiling_ - programmeMarginDb(source_, gainDb, profileCeiling_, threshold_);
        const bool readUnlimited = std::isnan(unlimitedLufs_);
        const LimiterModel::Result result = foresight_.model->run(*foresight_.record, gainDb, ceiling, profile_, readUnlimited);
        if (readUnlimited)
            unlimitedLufs_ = result.unlimitedLufs;
        const double lufs = result.lufs;
        if (kept_ < keptCount) {
            keptGains_[kept_] = gainDb;
            keptLufs_[kept_++] = lufs;
        }
        return lufs;
    }

    int runs() const noexcept { return runs_; }

private:
    // Every run of a plan is kept: the scan's first gain, run before the search for the unlimited
    // reading, runs once.
    static constexpr int keptCount = largestPlanRuns;

    const LoudnessMeasurement& source_;
    LimiterProfile profile_;
    double profileCeiling_;
    double threshold_;
    LimiterForesight foresight_;
    double keptGains_[keptCount] = {};
    double keptLufs_[keptCount] = {};
    double unlimitedLufs_ = std::numeric_limits<double>::quiet_NaN();
    int kept_ = 0;
    int runs_ = 0;
};

// The gain the plan applies before its bounds, the gain that would reach the target's aim
// without them, and whether that aim is the target.
struct LimitedGain {
    double gainDb;
    double reachingGainDb;
    bool aimsAtTarget;
    int modelRuns;
};

// The least gain whose limited output reaches the target, searched over the gains from where the
// limiter starts acting (or lowerBoundDb, if higher) up to largestScanDb above that and no higher
// than upperBoundDb (the bounds that lower the gain afterwards: searching beyond them could pick a
// gain whose bounded output is quieter than that of a lower target); below where the limiter
// starts, the output is the source raised by the gain. Where the limiter cannot give the target
// within that range, the least gain that gives the loudest output it gives there while more drive
// still buys loudness. The grid the search runs on starts where the range starts, so that loudest
// output is the programme's and the settings', never the target's.
LimitedGain gainWithLimiter(const LoudnessMeasurement& source, const CorrectionSettings& settings, double profileCeiling,
                            double openLoopDb, double lowerBoundDb, double upperBoundDb, LimiterForesight foresight) noexcept
{
    const LimitedGain idle{openLoopDb, openLoopDb, true, 0};
    double peak = 0.0;
    for (int c = 0; c < source.channels; ++c)
        peak = std::max(peak, source.truePeak[c]);
    if (!(peak > 0.0))
        return idle;
    const double limitStart = profileCeiling - amplitudeToDb(peak);
    const double from = std::max(limitStart, lowerBoundDb);
    const double to = std::min(from + largestScanDb, upperBoundDb);
    // Where the bounds keep the gain below where the limiter starts, or the open-loop gain lies
    // below the range and its output is on target (the range's first gain gives at least as much,
    // and counts: the search could only return the open-loop gain), the limiter does not act.
    if (!(from < to) || (openLoopDb <= from && openLoopLufs(source, from) >= settings.targetLufs))
        return idle;
    ModelledLoudness model(source, settings, profileCeiling, foresight);
    // The scan's first gain, run first: the model reads the unlimited output on the way. Below the
    // open-loop gain the limited output is no louder than the unlimited one, which lies below the
    // target there: where some gain reaches the target, the scan from the grid's step at or below
    // the open-loop gain finds it. (Where the relative gate lets a limited output read louder than
    // the unlimited one at a lower gain, the gain found still reaches the target.)
    const double start = scanStartDb(from, to, openLoopDb);
    model.lufsAt(start);
    const double unlimited = model.unlimitedLufs();
    if (!std::isfinite(unlimited))
        return {openLoopDb, openLoopDb, true, model.runs()};
    // The model's scale: its rounding of the record cancels out.
    const double offset = unlimited - source.integrated.lufs;
    const GainSearchResult r = searchGain(model, from, to, start, settings.targetLufs + offset);
    // Where the range's first gain already reaches the aim, a lower gain may: below the range the
    // output is the source raised by the gain.
    const double gain = r.reachedAtStart ? std::min(from, openLoopGain(source, r.aimLufs - offset)) : r.gainDb;
    return {gain, gain, r.aimsAtGoal, model.runs()};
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
    // The level is read against the programme's true peak and, for each passage that the gain
    // takes into the ceiling (its loudest point within passageReachDb under it), against that
    // passage's own loudest point: noise under a full-scale tone is limited from a few dB of drive
    // on, its lobes under-read as if it stood alone (NearNyquistShares.h).
    const double passagesFromDbfs = profileCeilingDbtp - gainDb - passageReachDb;
    const double level = std::min(1.0, std::max(nearNyquist / peak, nearNyquistShareFrom(source, passagesFromDbfs)));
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
    const double lowerBound = settings.maxReductionDb ? *settings.maxReductionDb : -std::numeric_limits<double>::infinity();
    const double openLoop = openLoopGain(*source, settings.targetLufs);
    LimitedGain planned{openLoop, openLoop, true, 0};
    if (foresight.record != nullptr && foresight.model != nullptr && !foresight.record->overflowed())
        planned = gainWithLimiter(*source, settings, profileCeiling, openLoop, lowerBound, upperBound, foresight);
    double gain = std::min(planned.gainDb, upperBound);
    gain = std::max(gain, lowerBound);
    plan.gainDb = gain;
    plan.modelRuns = planned.modelRuns;
    plan.ceilingDbtp = profileCeiling - programmeMarginDb(*source, gain, profileCeiling, settings.thresholdDbtp);
    // Out of reach: the limiter cannot give the target within the range searched (the plan aims
    // at the loudest output it gives, below the target), or the bounds keep the gain more than the
    // tolerance from the gain that would reach it (where the limiter acts, the range searched stops
    // at Max Boost and the short-term ceiling already, so only Max Reduction can).
    if (!planned.aimsAtTarget || std::abs(gain - planned.reachingGainDb) > targetToleranceLu)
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
