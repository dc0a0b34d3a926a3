#include "TruePeakLimiter.h"

#include "LimiterGainRule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bkloudness {

namespace {

// The shortest attack that still gives a smooth ramp; rates whose latency leaves less are refused.
constexpr int minimumAttackFrames = 4;
// Below this distance from unity the released envelope is unity, so idle stretches multiply by 1.
constexpr double unitySnap = 1e-7;

} // namespace

bool TruePeakLimiter::prepare(double sampleRateHz, int channels, int maxFrames, int latencyFrames)
{
    detector_.prepare();
    const int lookAhead = detector_.reachAfter();
    attackFrames_ = latencyFrames - lookAhead - holdRadius + 1;
    if (attackFrames_ < minimumAttackFrames)
        return false;
    sampleRate_ = sampleRateHz;
    channels_ = channels;
    latency_ = latencyFrames;
    // Kept behind the next frame to emit: the frames not yet emitted and the detector's reach
    // behind the next interval, which starts lookAhead frames before the newest one.
    history_ = std::max(latencyFrames, lookAhead + detector_.reachBefore()) + lookAhead + holdRadius + 1;
    const size_t capacity = static_cast<size_t>(history_ + maxFrames);
    signal_.assign(static_cast<size_t>(channels), std::vector<float>(capacity, 0.0f));
    requirement_.assign(capacity, 1.0f);
    const size_t window = static_cast<size_t>(attackFrames_ + 2 * holdRadius + 1);
    queueInterval_.assign(window, 0);
    queueRequirement_.assign(window, 1.0f);
    deficit_.assign(static_cast<size_t>(attackFrames_), 0.0);
    start(1.0, limiterProfile(LoudnessLimiterProfile::LinearPcm));
    return true;
}

void TruePeakLimiter::start(double ceiling, const LimiterProfile& profile) noexcept
{
    ceiling_ = ceiling;
    holdFrames_ = static_cast<int>(std::lround(profile.holdMs * 1e-3 * sampleRate_));
    releaseCoefficient_ = 1.0 - std::exp(-1.0 / (profile.releaseMs * 1e-3 * sampleRate_));
    for (auto& channel : signal_)
        std::fill(channel.begin(), channel.end(), 0.0f);
    std::fill(requirement_.begin(), requirement_.end(), 1.0f);
    base_ = -history_;
    count_ = history_;
    // Intervals before the first frame are detected too: the output's reconstruction rings ahead
    // of a loud start.
    nextInterval_ = -detector_.reachAfter();
    nextFrame_ = -latency_;
    queueHead_ = 0;
    queueSize_ = 0;
    std::fill(deficit_.begin(), deficit_.end(), 0.0);
    deficitPosition_ = 0;
    deficitSum_ = 0.0;
    holdLeft_ = 0;
    held_ = 1.0;
    envelope_ = 1.0;
    lowestGain_ = 1.0;
}

void TruePeakLimiter::process(const float* const* input, int frames, float gain, float* const* output) noexcept
{
    for (int c = 0; c < channels_; ++c) {
        float* destination = signal_[c].data() + count_;
        const float* source = input[c];
        for (int i = 0; i < frames; ++i)
            destination[i] = gain * source[i];
    }
    std::fill_n(requirement_.data() + count_, frames, 1.0f);
    count_ += frames;
    const int64_t received = base_ + count_;

    const int64_t detectEnd = received - detector_.reachAfter();
    if (detectEnd > nextInterval_) {
        detect(nextInterval_, detectEnd);
        nextInterval_ = detectEnd;
    }

    const int64_t emitEnd = received - latency_;
    const int64_t firstEmitted = nextFrame_;
    const int ahead = holdRadius + attackFrames_ - 1;
    for (int64_t frame = firstEmitted; frame < emitEnd; ++frame) {
        const int64_t newest = frame + ahead;
        const float requirement = requirement_[newest - base_];
        if (requirement < 1.0f)
            pushRequirement(newest, requirement);
        const float envelope = envelopeAt(frame);
        const int64_t at = frame - base_;
        const int64_t out = frame - firstEmitted;
        for (int c = 0; c < channels_; ++c)
            output[c][out] = envelope * signal_[c][at];
    }
    nextFrame_ = emitEnd;

    const int64_t keepFrom = std::min(nextFrame_, nextInterval_ - detector_.reachBefore());
    if (keepFrom > base_) {
        const auto shift = static_cast<size_t>(keepFrom - base_);
        const auto kept = static_cast<size_t>(count_) - shift;
        for (auto& channel : signal_)
            std::memmove(channel.data(), channel.data() + shift, sizeof(float) * kept);
        std::memmove(requirement_.data(), requirement_.data() + shift, sizeof(float) * kept);
        base_ = keepFrom;
        count_ = static_cast<int64_t>(kept);
    }
}

void TruePeakLimiter::detect(int64_t first, int64_t end) noexcept
{
    const auto ceiling = static_cast<float>(ceiling_);
    const float skipLevel = ceiling / detector_.boundFactor();
    float peaks[InterSamplePeakDetector::maxIntervals];
    for (int64_t blockStart = first; blockStart < end; blockStart += InterSamplePeakDetector::maxIntervals) {
        const int n = static_cast<int>(std::min<int64_t>(InterSamplePeakDetector::maxIntervals, end - blockStart));
        // A stretch whose samples all stay below ceiling / bound cannot reconstruct above the
        // ceiling; most of a programme is skipped here.
        const int64_t from = blockStart - detector_.reachBefore() - base_;
        const int64_t to = blockStart + n - 1 + detector_.reachAfter() - base_;
        float loudest = 0.0f;
        for (int c = 0; c < channels_; ++c) {
            const float* x = signal_[c].data();
            for (int64_t i = from; i <= to; ++i)
                loudest = std::max(loudest, std::abs(x[i]));
        }
        if (!(loudest > skipLevel))
            continue;
        std::fill_n(peaks, n, 0.0f);
        for (int c = 0; c < channels_; ++c)
            detector_.accumulate(signal_[c].data() + (blockStart - base_), n, peaks);
        float* requirement = requirement_.data() + (blockStart - base_);
        for (int i = 0; i < n; ++i)
            if (peaks[i] > ceiling)
                requirement[i] = ceiling / peaks[i];
    }
}

void TruePeakLimiter::pushRequirement(int64_t interval, float requirement) noexcept
{
    const int capacity = static_cast<int>(queueInterval_.size());
    while (queueSize_ > 0) {
        const int back = (queueHead_ + queueSize_ - 1) % capacity;
        if (queueRequirement_[back] < requirement)
            break;
        --queueSize_;
    }
    const int slot = (queueHead_ + queueSize_) % capacity;
    queueInterval_[slot] = interval;
    queueRequirement_[slot] = requirement;
    ++queueSize_;
}

float TruePeakLimiter::envelopeAt(int64_t frame) noexcept
{
    const int capacity = static_cast<int>(queueInterval_.size());
    while (queueSize_ > 0 && queueInterval_[queueHead_] < frame - holdRadius) {
        queueHead_ = (queueHead_ + 1) % capacity;
        --queueSize_;
    }
    const double windowMinimum = queueSize_ > 0 ? queueRequirement_[queueHead_] : 1.0;

    // Hold and release act before the smoothing, so the attack ramp always starts from the
    // released level and spans the whole attack.
    if (windowMinimum < held_) {
        held_ = windowMinimum;
        holdLeft_ = holdFrames_;
    } else if (holdLeft_ > 0) {
        --holdLeft_;
    } else {
        held_ = std::min(windowMinimum, releasedGain(held_, releaseCoefficient_));
        if (1.0 - held_ < unitySnap)
            held_ = 1.0;
    }

    const double deficit = 1.0 - held_;
    deficitSum_ += deficit - deficit_[deficitPosition_];
    deficit_[deficitPosition_] = deficit;
    if (++deficitPosition_ == attackFrames_) {
        deficitPosition_ = 0;
        double sum = 0.0;
        for (double value : deficit_)
            sum += value;
        deficitSum_ = sum;
    }
    envelope_ = std::min(1.0, 1.0 - deficitSum_ / attackFrames_);
    lowestGain_ = std::min(lowestGain_, envelope_);
    return static_cast<float>(envelope_);
}

} // namespace bkloudness
