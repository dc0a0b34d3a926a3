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

// The gain whose output reaches `lufs` where the limiter does not act; where asked, what its
// output reads (`lufs`, unless a block crossing a gate makes the loudness jump over it).
double openLoopGain(const LoudnessMeasurement& source, double lufs, double* reachedLufs = nullptr) noexcept
{
    if (source.blocks != nullptr)
        return source.blocks->gainReaching(lufs, reachedLufs);
    if (reachedLufs != nullptr)
        *reachedLufs = lufs;
    return lufs - source.integrated.lufs;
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

    // The model's scale against the source measurement's: the record's own reading of the
    // unlimited output less the measured integrated loudness, so that the record's rounding
    // cancels out. Read in the first run of the model (NaN before it, and where the record reads
    // nothing).
    double offsetLu() const noexcept { return unlimitedLufs_ - source_.integrated.lufs; }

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
    double keptGains_[keptCount];   // the first kept_ hold runs
    double keptLufs_[keptCount];
    double unlimitedLufs_ = std::numeric_limits<double>::quiet_NaN();
    int kept_ = 0;
    int runs_ = 0;
};

// The gain where the programme's true peak reaches the profile's ceiling: above it the limiter
// acts (+inf where the programme has no peak).
double limitStartDb(const LoudnessMeasurement& source, double profileCeiling) noexcept
{
    double peak = 0.0;
    for (int c = 0; c < source.channels; ++c)
        peak = std::max(peak, source.truePeak[c]);
    return peak > 0.0 ? profileCeiling - amplitudeToDb(peak) : std::numeric_limits<double>::infinity();
}

// The least gain whose limited output reaches the target, searched over the gains from where the
// limiter starts acting (or lowerBoundDb, if higher) up to upperBoundDb (the bounds that lower the
// gain afterwards: searching beyond them could pick a gain whose bounded output is quieter than
// that of a lower target), within 30 dB of that start and beyond it while more drive still buys
// loudness (searchGain); below where the limiter starts, the output is the source raised by the
// gain. Where the limiter cannot give the target within that range, the least gain that gives the
// loudest output it gives there while more drive still buys loudness. The grid the search runs on
// starts where the range starts, so that loudest output is the programme's and the settings',
// never the target's.
double gainWithLimiter(const LoudnessMeasurement& source, const CorrectionSettings& settings, double limitStart, double openLoopDb,
                       double lowerBoundDb, double upperBoundDb, ModelledLoudness& model) noexcept
{
    const double from = std::max(limitStart, lowerBoundDb);
    const double to = std::min(from + largestScanDb, upperBoundDb);
    // Where the bounds keep the gain below where the limiter starts, or the open-loop gain lies
    // below a range that starts where the limiter starts and its output is on target (the range's
    // first gain gives at least as much, and counts: the search could only return the open-loop
    // gain), the limiter does not act. Where Max Reduction starts the range above where the
    // limiter starts, the limiter acts at the range's first gain and may take more than the gain
    // adds: the search decides (Max Reduction bounds how far the gain may go down, never a boost
    // the limiter needs).
    if (!(from < to) || (openLoopDb <= from && from <= limitStart && openLoopLufs(source, from) >= settings.targetLufs))
        return openLoopDb;
    // The scan's first gain, run first: the model reads the unlimited output on the way. Below the
    // open-loop gain the limited output is no louder than the unlimited one, which lies below the
    // target there: where some gain reaches the target, the scan from the grid's step at or below
    // the open-loop gain finds it. (Where the relative gate lets a limited output read louder than
    // the unlimited one at a lower gain, the gain found still reaches the target.)
    const double start = scanStartDb(from, to, openLoopDb);
    model.lufsAt(start);
    if (!std::isfinite(model.offsetLu()))
        return openLoopDb;
    const double offset = model.offsetLu();
    const GainSearchResult r = searchGain(model, from, to, start, settings.targetLufs + offset);
    // Where the range's first gain already reaches the aim, a lower gain may: below the range the
    // output is the source raised by the gain.
    return r.reachedAtStart ? std::min(from, openLoopGain(source, r.aimLufs - offset)) : r.gainDb;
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
    double openLoopLufsReached = settings.targetLufs;
    const double openLoop = openLoopGain(*source, settings.targetLufs, &openLoopLufsReached);
    const double limitStart = limitStartDb(*source, profileCeiling);
    const bool foresees = foresight.record != nullptr && foresight.model != nullptr && !foresight.record->overflowed();
    ModelledLoudness model(*source, settings, profileCeiling, foresight);
    const double limitedGain = foresees ? gainWithLimiter(*source, settings, limitStart, openLoop, lowerBound, upperBound, model) : openLoop;
    double gain = std::min(limitedGain, upperBound);
    gain = std::max(gain, lowerBound);
    plan.gainDb = gain;
    plan.ceilingDbtp = profileCeiling - programmeMarginDb(*source, gain, profileCeiling, settings.thresholdDbtp);
    // What the output will read: where the limiter acts at the gain, the model's (run at that gain
    // already, unless a bound moved the gain off the gains the search ran); otherwise the source
    // raised by the gain, gated anew (at the open-loop gain, what finding it read).
    bool modelled = false;
    if (foresees && gain > limitStart) {
        const double lufs = model.lufsAt(gain);
        modelled = std::isfinite(model.offsetLu());
        if (modelled)
            plan.plannedLufs = lufs - model.offsetLu();
    }
    if (!modelled)
        plan.plannedLufs = gain == openLoop ? openLoopLufsReached : openLoopLufs(*source, gain);
    plan.modelRuns = model.runs();
    // Out of reach: the output the plan foresees misses the target by more than the tolerance,
    // whether the limiter cannot give that much within the range searched (the plan takes the
    // loudest output it gives there, below the target) or the bounds keep the gain from the gain
    // that would reach it.
    if (!(std::abs(plan.plannedLufs - settings.targetLufs) <= unreachableToleranceLu))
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
