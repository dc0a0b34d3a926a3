#include "LimiterModel.h"

#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>

namespace bkloudness {

namespace {

// As TruePeakLimiter: below this distance from unity the released gain is unity.
constexpr double unitySnap = 1e-7;
// The start of a segment: its first quarter.
constexpr double startPlaces = 0.25;

// The gain of the modelled limiter: the lowest requirement met so far, held, then released.
class ModelEnvelope {
public:
    ModelEnvelope(double releaseCoefficient, const std::vector<double>& powers)
        : rho_(1.0 - releaseCoefficient), firstSumFactor_(rho_ / (1.0 - rho_)),
          secondSumFactor_(rho_ * rho_ / (1.0 - rho_ * rho_)), powers_(powers)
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
        // Frame j of the release (1 .. n) has gain 1 - d rho^j, until it reaches the cap.
        const double d = 1.0 - held_;
        int releasing = n;
        if (cap < 1.0 && cap >= held_) {
            // 1 - d rho^j <= cap while j <= log((1 - cap) / d) / log(rho).
            const double belowCap = std::log((1.0 - cap) / d) / std::log(rho_);
            releasing = static_cast<int>(std::min(static_cast<double>(n), std::floor(belowCap)));
        }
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
    double rho_;
    double firstSumFactor_;               // sum of rho^j over j >= 1 is firstSumFactor_ (1 - rho^n) up to n
    double secondSumFactor_;              // and of rho^2j, secondSumFactor_ (1 - rho^2n)
    const std::vector<double>& powers_;   // rho^n for n up to the longest segment
    double held_ = 1.0;
    int holdLeft_ = 0;
};

} // namespace

void LimiterModel::prepare(double sampleRateHz, int attackFrames, int holdRadius)
{
    gating_.prepare();
    sampleRateHz_ = sampleRateHz;
    attackFrames_ = attackFrames;
    holdRadius_ = holdRadius;
    // A segment is at most 100 ms long.
    releasePowers_.assign(static_cast<size_t>(std::lround(sampleRateHz / 10.0)) + 1, 1.0);
}

LimiterModel::Result LimiterModel::run(const ProgrammeRecord& record, double gainDb, double ceilingDbtp, const LimiterProfile& profile) noexcept
{
    const double releaseCoefficient = 1.0 - std::exp(-1.0 / (profile.releaseMs * 1e-3 * sampleRateHz_));
    for (size_t n = 1; n < releasePowers_.size(); ++n)
        releasePowers_[n] = releasePowers_[n - 1] * (1.0 - releaseCoefficient);
    // A new lowest gain holds from holdRadius + attack / 2 frames before the peak (where the
    // attack ramp is half-way down) to holdRadius + attack / 2 after it, plus the profile's hold.
    const int lead = holdRadius_ + attackFrames_ / 2;
    const int holdFrames = 2 * lead + static_cast<int>(std::lround(profile.holdMs * 1e-3 * sampleRateHz_));
    const double gain = dbToAmplitude(gainDb);
    const double ceiling = dbToAmplitude(ceilingDbtp);
    ModelEnvelope envelope(releaseCoefficient, releasePowers_);

    Result result;
    gating_.reset();
    const int subBlocksPerChunk = record.subBlocksPer100ms();
    const double blockNormaliser = 1.0 / (4.0 * subBlocksPerChunk * record.subBlockFrames());
    double chunks[4] = {};
    int64_t chunkCount = 0;
    double chunk = 0.0;
    int chunkSubBlocks = 0;
    const int segmentFrames = record.subBlocksPerSegment() * record.subBlockFrames();
    const double inverseSegmentFrames = 1.0 / segmentFrames;
    // The gain a segment's start asks for: the highest of its crossing levels that it reaches in
    // its first 16th, gained, against the ceiling. Where a segment and the next both start above
    // the ceiling, the readings between are taken to stay about as high (as on a tone, whose every
    // cycle tops the ceiling, or dense music): within the segment the gain releases no higher
    // than the less demanding of the two asks. Without that, the model released between the few
    // places the record keeps, and a tone driven 20 dB into the limiter came out 2.4 LU louder
    // than the limiter lets it (its limited loudness does not grow with the gain).
    auto startRequirement = [&](const ProgrammeRecord::Segment& s) {
        double level = 0.0;
        for (size_t k = 0; k < s.crossings.size(); ++k)
            if (s.crossings[k] < startPlaces)
                level = std::max(level, k + 2 >= s.crossings.size() ? s.peak : ProgrammeRecord::crossingLevels[k] * s.peak);
        const double reading = level * gain;
        return reading > ceiling ? ceiling / reading : 1.0;
    };
    auto add = [&](const ProgrammeRecord::Segment& s, double nextStartRequirement) {
        const int frames = s.subBlocks * record.subBlockFrames();
        const double gained = s.peak * gain;
        double squareSum = 0.0;
        if (gained > ceiling) {
            result.limited = true;
            const double cap = std::max(startRequirement(s), nextStartRequirement);
            if (cap < envelope.held())
                envelope.dip(cap, holdFrames);
            // From each crossing whose reading, gained, tops the ceiling, the gain asks for
            // ceiling / that reading; the lowest crossing that does is where the limiter starts.
            int done = 0;
            for (size_t k = 0; k < s.crossings.size(); ++k) {
                const double reading = ProgrammeRecord::crossingLevels[k] * gained;
                if (!(reading > ceiling))
                    continue;
                const int at = std::clamp(static_cast<int>(s.crossings[k] * frames) - lead, done, frames);
                squareSum += envelope.advance(at - done, cap);
                done = at;
                const double requirement = ceiling / reading;
                if (requirement < envelope.held())
                    envelope.dip(requirement, holdFrames);
            }
            squareSum += envelope.advance(frames - done, cap);
        } else {
            squareSum = envelope.advance(frames);
        }
        // The mean square of the gain over the segment, without a division for the usual length.
        const double meanSquare = squareSum * (frames == segmentFrames ? inverseSegmentFrames : 1.0 / frames);
        chunk += s.energy * gain * gain * meanSquare;
        chunkSubBlocks += s.subBlocks;
        if (chunkSubBlocks < subBlocksPerChunk)
            return;
        chunks[chunkCount % 4] = chunk;
        if (++chunkCount >= 4)
            gating_.addBlock((chunks[0] + chunks[1] + chunks[2] + chunks[3]) * blockNormaliser);
        chunk = 0.0;
        chunkSubBlocks = 0;
    };
    const int64_t count = record.segmentCount();
    const ProgrammeRecord::Segment tail = record.tail();
    if (count > 0) {
        ProgrammeRecord::Segment current = record.segment(0);
        for (int64_t k = 1; k < count; ++k) {
            ProgrammeRecord::Segment next = record.segment(k);
            add(current, startRequirement(next));
            current = next;
        }
        add(current, tail.subBlocks > 0 ? startRequirement(tail) : 1.0);
    }
    if (tail.subBlocks > 0)
        add(tail, 1.0);
    result.lufs = gating_.result().lufs;
    return result;
}

} // namespace bkloudness
