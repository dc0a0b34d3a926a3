#include "LimiterModel.h"

#include "LimiterGainRule.h"
#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>

namespace bkloudness {

namespace {

// As TruePeakLimiter: below this distance from unity the released gain is unity.
constexpr double unitySnap = 1e-7;
// The start of a segment: its first quarter.
constexpr double startPlaces = 0.25;
// The reading, relative to its peak, that a segment loud across both its boundaries is taken to
// keep returning to: -2 dB.
constexpr double sustainedReading = 0.794;

// The level a segment surely reaches near its start (in its first quarter): the highest crossing
// level first reached there, taking the -1 dB level as the peak (on a tone, every cycle reaches it).
double startLevel(const ProgrammeRecord::Segment& s) noexcept
{
    static_assert(ProgrammeRecord::crossingCount == 4);
    // A higher level is never first reached before a lower one, so the count of crossings in the
    // first quarter names the highest (counted without branches: this runs for every limited
    // segment of every run of the model).
    static constexpr double levels[] = {0.0, ProgrammeRecord::crossingLevels[0], ProgrammeRecord::crossingLevels[1], 1.0, 1.0};
    const int reached = static_cast<int>(s.crossings[0] < startPlaces) + static_cast<int>(s.crossings[1] < startPlaces)
                        + static_cast<int>(s.crossings[2] < startPlaces) + static_cast<int>(s.crossings[3] < startPlaces);
    return levels[reached] * s.peak;
}

// The gain of the modelled limiter: the lowest requirement met so far, held, then released.
class ModelEnvelope {
public:
    ModelEnvelope(double releaseCoefficient, const std::vector<double>& powers, const std::vector<double>& deepPowers)
        : rho_(1.0 - releaseCoefficient), inverseLogRho_(1.0 / std::log(rho_)), firstSumFactor_(rho_ / (1.0 - rho_)),
          secondSumFactor_(rho_ * rho_ / (1.0 - rho_ * rho_)), deepRise_(1.0 + deepReleaseSlope * releaseCoefficient),
          inverseLogDeepRise_(1.0 / std::log(deepRise_)), deepSumFactor_(deepRise_ * deepRise_ / (deepRise_ * deepRise_ - 1.0)),
          powers_(powers), deepPowers_(deepPowers)
    {
    }

    double held() const noexcept { return held_; }

    void dip(double gain, int holdFrames) noexcept
    {
        held_ = gain;
        holdLeft_ = holdFrames;
    }

    // The sum of the squared gain over the next n frames; advances the state by them. The release
    // stops at `cap` (when it lies above the held gain).
    double advance(int n, double cap = 1.0) noexcept
    {
        const int holding = std::min(holdLeft_, n);
        double sum = holding * held_ * held_;
        holdLeft_ -= holding;
        n -= holding;
        if (n == 0)
            return sum;
        if (held_ >= 1.0)
            return sum + n;
        if (held_ < deepLimitingGain) {
            sum += advanceDeep(n, cap);
            if (n == 0)
                return sum;
        }
        // Frame j of the release (1 .. n) has gain 1 - d rho^j, until it reaches the cap.
        const double d = 1.0 - held_;
        int releasing = n;
        if (cap == held_)
            releasing = 0;
        else if (cap > held_ && 1.0 - d * powers_[static_cast<size_t>(n)] > cap)
            // 1 - d rho^j <= cap while j <= log((1 - cap) / d) / log(rho).
            releasing = std::min(n, static_cast<int>(std::log((1.0 - cap) / d) * inverseLogRho_));
        const double rhoN = powers_[static_cast<size_t>(releasing)];
        const double s1 = firstSumFactor_ * (1.0 - rhoN);
        const double s2 = secondSumFactor_ * (1.0 - rhoN * rhoN);
        sum += releasing - 2.0 * d * s1 + d * d * s2;
        if (releasing < n) {
            sum += (n - releasing) * cap * cap;
            held_ = cap;
            return sum;
        }
        held_ = 1.0 - d * rhoN;
        if (1.0 - held_ < unitySnap)
            held_ = 1.0;
        return sum;
    }

private:
    // Below deepLimitingGain (releasedGain): frame j of the release has gain held r^j, up to the
    // first frame at or above deepLimitingGain, or until it reaches `cap` (when that lies above the
    // held gain; the gain then stays there). Returns the sum of the squared gain over the frames
    // spent so and takes them off n; n stays above 0 only where the release goes on linearly.
    double advanceDeep(int& n, double cap) noexcept
    {
        if (cap == held_) {
            const double sum = n * held_ * held_;
            n = 0;
            return sum;
        }
        int rising = n;
        bool capped = false;
        // Mostly the gain stays deep and under the cap for all n frames: the frame counts below
        // (two logarithms) are worked out only where the release leaves the deep range or meets
        // the cap within them.
        const double reached = held_ * deepPowers_[static_cast<size_t>(n)];
        if (reached >= deepLimitingGain || (cap > held_ && reached > cap)) {
            const int toLinear = static_cast<int>(std::ceil(std::log(deepLimitingGain / held_) * inverseLogDeepRise_));
            rising = std::min(n, std::max(toLinear, 1));
            if (cap > held_) {
                const int toCap = static_cast<int>(std::log(cap / held_) * inverseLogDeepRise_);
                if (toCap < rising) {
                    rising = toCap;
                    capped = true;
                }
            }
        }
        const double rN = deepPowers_[static_cast<size_t>(rising)];
        double sum = held_ * held_ * deepSumFactor_ * (rN * rN - 1.0);
        n -= rising;
        held_ *= rN;
        if (capped) {
            sum += n * cap * cap;
            held_ = cap;
            n = 0;
        }
        return sum;
    }

    double rho_;
    double inverseLogRho_;
    double firstSumFactor_;               // sum of rho^j over j >= 1 is firstSumFactor_ (1 - rho^n) up to n
    double secondSumFactor_;              // and of rho^2j, secondSumFactor_ (1 - rho^2n)
    double deepRise_;                     // r: the release's rise per frame below deepLimitingGain
    double inverseLogDeepRise_;
    double deepSumFactor_;                // sum of r^2j over j = 1 .. n is deepSumFactor_ (r^2n - 1)
    const std::vector<double>& powers_;   // rho^n for n up to the longest segment
    const std::vector<double>& deepPowers_; // r^n for n up to the longest segment
    double held_ = 1.0;
    int holdLeft_ = 0;
};

} // namespace

void LimiterModel::prepare(double sampleRateHz, int attackFrames, int holdRadius)
{
    gating_.prepare();
    unlimitedGating_.prepare();
    sampleRateHz_ = sampleRateHz;
    attackFrames_ = attackFrames;
    holdRadius_ = holdRadius;
    // A segment is at most 100 ms long.
    releasePowers_.assign(static_cast<size_t>(std::lround(sampleRateHz / 10.0)) + 1, 1.0);
    deepReleasePowers_.assign(releasePowers_.size(), 1.0);
    releasePowersCoefficient_ = 0.0;
    reciprocals_.assign(releasePowers_.size(), 0.0);
    for (size_t n = 1; n < reciprocals_.size(); ++n)
        reciprocals_[n] = 1.0 / static_cast<double>(n);
}

LimiterModel::Result LimiterModel::run(const ProgrammeRecord& record, double gainDb, double ceilingDbtp, const LimiterProfile& profile,
                                       bool readUnlimited) noexcept
{
    const double releaseCoefficient = 1.0 - std::exp(-1.0 / (profile.releaseMs * 1e-3 * sampleRateHz_));
    // The plan runs the model many times with one profile: the powers are worked out once.
    if (releaseCoefficient != releasePowersCoefficient_) {
        const double deepRise = 1.0 + deepReleaseSlope * releaseCoefficient;
        for (size_t n = 1; n < releasePowers_.size(); ++n) {
            releasePowers_[n] = releasePowers_[n - 1] * (1.0 - releaseCoefficient);
            deepReleasePowers_[n] = deepReleasePowers_[n - 1] * deepRise;
        }
        releasePowersCoefficient_ = releaseCoefficient;
    }
    // A new lowest gain holds from holdRadius + attack / 2 frames before the peak (where the
    // attack ramp is half-way down) to holdRadius + attack / 2 after it, plus the profile's hold.
    const int lead = holdRadius_ + attackFrames_ / 2;
    const int holdFrames = 2 * lead + static_cast<int>(std::lround(profile.holdMs * 1e-3 * sampleRateHz_));
    const double gain = dbToAmplitude(gainDb);
    const double ceiling = dbToAmplitude(ceilingDbtp);
    ModelEnvelope envelope(releaseCoefficient, releasePowers_, deepReleasePowers_);

    Result result;
    gating_.reset();
    if (readUnlimited)
        unlimitedGating_.reset();
    double unlimitedChunks[4] = {};
    double unlimitedChunk = 0.0;
    const int subBlocksPerChunk = record.subBlocksPer100ms();
    const double blockNormaliser = 1.0 / (4.0 * subBlocksPerChunk * record.subBlockFrames());
    double chunks[4] = {};
    int64_t chunkCount = 0;
    double chunk = 0.0;
    int chunkSubBlocks = 0;
    const int segmentFrames = record.subBlocksPerSegment() * record.subBlockFrames();
    const double inverseSegmentFrames = 1.0 / segmentFrames;
    // Where a segment and the next both start above the ceiling, the readings between are taken to
    // stay about as high (as on a tone, whose every cycle tops the ceiling, or dense music): within
    // the segment the gain comes down to, and releases no higher than, what the lower of the two
    // starts asks. Without that, the model released between the few places the record keeps, and
    // a tone driven 20 dB into the limiter came out 2.4 LU louder than the limiter lets it (its
    // limited loudness does not grow with the gain).
    const int64_t count = record.segmentCount();
    const ProgrammeRecord::Segment tail = record.tail();
    // The segment after segment k (none after the last one). A limited segment decodes the next
    // one; the loop below then takes it from here.
    ProgrammeRecord::Segment decoded[2];   // segment k in slot k % 2, so that k and k + 1 are both kept
    int64_t decodedIndex = -1;
    const ProgrammeRecord::Segment none;
    auto nextSegment = [&](int64_t k) -> const ProgrammeRecord::Segment& {
        if (k + 1 < count) {
            ProgrammeRecord::Segment& next = decoded[(k + 1) & 1];
            next = record.segment(k + 1);
            decodedIndex = k + 1;
            return next;
        }
        return k + 1 == count ? tail : none;
    };
    // Where the energy of a limited segment lies decides the gain it takes. A segment's energy
    // near its peak (what it holds beyond its quieter neighbour's level, at least what one sample
    // at the peak carries and at most what three do: a click a few samples wide) takes the gain at
    // the peak. Of the rest, what lies before the dip for the first reading at half the peak (no more than
    // the segment before's level accounts for: a hit after a quiet stretch starts there) takes the
    // gain there, the remainder the gain from there on. Scaled by the mean square of the gain over
    // the segment instead, a click's energy took a mean that the frames at unity before the dip
    // dominate once the limiter pulls hard (one full-scale sample a second over a quiet tone, 30 dB
    // into the limiter, was predicted 4.8 LU louder than it came out), and a percussion track's
    // hits took the unity gain of the silence before them.
    const double sampleEnergy = record.sampleEnergy();
    constexpr double clickSamples = 3.0;
    double previousEnergy = 0.0;   // of the segment before (a whole segment: only the tail is shorter)
    // The start level of the segment after a limited one, which is often limited too.
    double startOfNext = 0.0;
    int64_t startOfNextIndex = -1;
    // Built into each of its three calls below: left a function of its own (as GCC left it), it
    // read each segment through a reference, and a plan over a programme the limiter holds deep
    // took a fifth longer.
    auto add = [&](const ProgrammeRecord::Segment& s, int64_t k) __attribute__((always_inline)) {
        const int frames = s.subBlocks * record.subBlockFrames();
        const double gained = s.peak * gain;
        const double inverseFrames = frames == segmentFrames ? inverseSegmentFrames : 1.0 / frames;
        if (gained > ceiling) {
            result.limited = true;
            const ProgrammeRecord::Segment& next = nextSegment(k);
            // Readings that stay above the ceiling across the boundaries keep returning near the
            // peak (every cycle of a tone; noise, a decaying hit): the gain releases no higher than
            // a reading 2 dB below the peak asks. Released up to the starts' level alone, the decays
            // of drums and of microphone pops 30 dB into the limiter came out 0.6 LU quieter than
            // modelled; held at the -1 dB reading, dense noise and clipped masters 0.1 LU louder.
            const double start = startOfNextIndex == k ? startOfNext : startLevel(s);
            startOfNext = startLevel(next);
            startOfNextIndex = k + 1;
            double boundaryReading = std::min(start, startOfNext) * gain;
            if (boundaryReading > ceiling)
                boundaryReading = std::max(boundaryReading, sustainedReading * gained);
            const double cap = boundaryReading > ceiling ? ceiling / boundaryReading : 1.0;
            if (cap < envelope.held())
                envelope.dip(cap, holdFrames);
            // From each crossing whose reading, gained, tops the ceiling, the gain asks for
            // ceiling / that reading; the lowest crossing that does is where the limiter starts.
            // The last of them is the peak's own (the levels rise with the index). Where the
            // readings' first reach of half the peak tops the ceiling, the frames before its dip
            // are the segment's start.
            double squareSum = 0.0, squareSumBeforeOnset = 0.0, peakGain = 1.0;
            int done = 0, onset = 0;
            for (size_t k = 0; k < s.crossings.size(); ++k) {
                const double reading = ProgrammeRecord::crossingLevels[k] * gained;
                if (!(reading > ceiling))
                    continue;
                const int at = std::clamp(static_cast<int>(s.crossings[k] * frames) - lead, done, frames);
                squareSum += envelope.advance(at - done, cap);
                done = at;
                if (k == 0) {
                    onset = at;
                    squareSumBeforeOnset = squareSum;
                }
                const double requirement = ceiling / reading;
                if (requirement < envelope.held())
                    envelope.dip(requirement, holdFrames);
                peakGain = envelope.held();
            }
            squareSum += envelope.advance(frames - done, cap);
            const double previousLevel = previousEnergy * inverseSegmentFrames;
            const double nextLevel =
                next.subBlocks == record.subBlocksPerSegment() ? next.energy * inverseSegmentFrames
                : next.subBlocks > 0                           ? next.energy / (next.subBlocks * record.subBlockFrames())
                                                               : 0.0;
            const double single = std::min(s.energy, s.peak * s.peak * sampleEnergy);
            const double nearPeak = std::clamp(s.energy - std::min(previousLevel, nextLevel) * frames, single, std::min(s.energy, clickSamples * single));
            const double rest = s.energy - nearPeak;
            double weighted = nearPeak * peakGain * peakGain;
            if (onset > 0 && onset < frames) {
                const double early = std::min(rest * onset * inverseFrames, previousLevel * onset);
                weighted += early * squareSumBeforeOnset * reciprocals_[static_cast<size_t>(onset)]
                            + (rest - early) * (squareSum - squareSumBeforeOnset) * reciprocals_[static_cast<size_t>(frames - onset)];
            } else {
                weighted += rest * squareSum * inverseFrames;
            }
            chunk += weighted * gain * gain;
        } else {
            // The mean square of the gain over the segment, without a division for the usual length.
            chunk += s.energy * gain * gain * envelope.advance(frames) * inverseFrames;
        }
        previousEnergy = s.energy;
        unlimitedChunk += s.energy;
        chunkSubBlocks += s.subBlocks;
        if (chunkSubBlocks < subBlocksPerChunk)
            return;
        chunks[chunkCount & 3] = chunk;
        unlimitedChunks[chunkCount & 3] = unlimitedChunk;
        if (++chunkCount >= 4) {
            gating_.addBlock((chunks[0] + chunks[1] + chunks[2] + chunks[3]) * blockNormaliser);
            if (readUnlimited)
                unlimitedGating_.addBlock((unlimitedChunks[0] + unlimitedChunks[1] + unlimitedChunks[2] + unlimitedChunks[3]) * blockNormaliser);
        }
        chunk = 0.0;
        unlimitedChunk = 0.0;
        chunkSubBlocks = 0;
    };
    for (int64_t k = 0; k < count; ++k) {
        if (decodedIndex == k) {
            add(decoded[k & 1], k);
            continue;
        }
        // A segment's crossings matter only where it is limited.
        ProgrammeRecord::Segment s = record.levels(k);
        if (s.peak * gain > ceiling)
            s.crossings = record.crossings(k);
        add(s, k);
    }
    if (tail.subBlocks > 0)
        add(tail, count);
    result.lufs = gating_.result().lufs;
    if (readUnlimited)
        result.unlimitedLufs = unlimitedGating_.result().lufs;
    return result;
}

} // namespace bkloudness
