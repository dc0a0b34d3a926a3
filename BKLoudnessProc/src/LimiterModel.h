// The loudness a correction will give a programme, worked out from its record before the pass.
#pragma once

#include "IntegratedLoudness.h"
#include "LimiterProfile.h"
#include "ProgrammeRecord.h"

#include <limits>
#include <vector>

namespace bkloudness {

// Runs a model of TruePeakLimiter over a ProgrammeRecord for a candidate static gain and ceiling
// and integrates the modelled output as the output meter will (400 ms blocks every 100 ms, both
// gates).
//
// The model works per segment: a segment whose peak, gained, tops the ceiling asks for the gain
// ceiling / peak. Where that lies below the gain the segment inherits, the gain falls to it where the
// segment's peak lies and stays there for the limiter's hold plus the span of its window and attack
// (the limiter keeps the lowest requirement within holdRadius of a peak and ramps over the attack
// ahead of it), then returns towards unity with the profile's release, per frame as the limiter
// does. Where a segment and the next both start above the ceiling (reach a crossing level in their
// first quarter), the content between is taken to stay as loud: within the segment the gain comes
// down to what the lower of the two starts asks and releases no higher, nor higher than the
// segment's -2 dB reading asks (a tone or a dense decay stays limited between its segments'
// peaks). A limited segment's energy near its peak (beyond its quieter neighbour's level, at least
// what one sample at the peak carries, at most what three do) takes the square of the gain at the
// peak; of the rest, what lies before the dip for the first reading at half the peak (no more than the
// level of the segment before accounts for) takes the mean square of the gain there, the remainder
// that of the gain from there on: a click, or a hit after silence, takes the gain the limiter gives
// it, not a mean that the frames at unity before the dip dominate.
class LimiterModel {
public:
    struct Result {
        double lufs = 0.0;        // gated integrated loudness of the modelled output; -inf if none
        bool limited = false;     // some segment asked for less than unity gain
        // Where asked for: the gated loudness of the record itself (unity gain, no limiter), read in
        // the same pass; -inf if none. NaN where not asked for.
        double unlimitedLufs = std::numeric_limits<double>::quiet_NaN();
    };

    // Allocates the gating histogram; may throw std::bad_alloc.
    void prepare(double sampleRateHz, int attackFrames, int holdRadius);

    // The modelled output of `record` given `gainDb` and limited at `ceilingDbtp` with `profile`.
    Result run(const ProgrammeRecord& record, double gainDb, double ceilingDbtp, const LimiterProfile& profile,
               bool readUnlimited = false) noexcept;

private:
    IntegratedLoudness gating_;
    IntegratedLoudness unlimitedGating_;
    double sampleRateHz_ = 48000.0;
    int attackFrames_ = 0;                 // the limiter's attack ramp
    int holdRadius_ = 0;                   // frames either side of a peak kept at its gain
    std::vector<double> releasePowers_;    // (1 - release coefficient)^n, n up to 100 ms of frames
    std::vector<double> deepReleasePowers_; // the deep release's rise per frame (LimiterGainRule.h)^n
    double releasePowersCoefficient_ = 0.0; // the release coefficient both powers hold (0: none yet)
    std::vector<double> reciprocals_;      // 1 / n, n up to 100 ms of frames
};

} // namespace bkloudness
