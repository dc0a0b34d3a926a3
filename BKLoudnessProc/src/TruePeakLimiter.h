// Linked look-ahead true-peak limiter with a fixed delay.
#pragma once

#include "InterSamplePeakDetector.h"
#include "LimiterProfile.h"

#include <cstdint>
#include <vector>

namespace bkloudness {

// Applies a static gain, then one gain envelope to all channels so that the reconstruction of the
// output never rises above the ceiling, and delays the output by exactly latencyFrames.
//
// For every interval between two samples the detector estimates the peak of the gained signal;
// an interval above the ceiling requires the gain ceiling/peak there. The envelope takes the
// minimum of those requirements over a window that reaches `holdRadius` samples either side of a
// peak plus an attack of `attackFrames` samples ahead of it, holds and releases it, and averages
// that over the attack:
// the gain ramps down linearly over the attack, never exceeds any requirement within holdRadius of
// its peak, and then returns towards unity with the profile's hold and release (applied before the
// averaging, so that releases are smoothed as well).
// Look-ahead: detector reach + holdRadius + attackFrames - 1 = latencyFrames.
class TruePeakLimiter {
public:
    // Allocates for `channels` channels and calls of up to maxFrames frames. Returns false when the
    // latency is too short for the detector plus a minimal attack.
    bool prepare(double sampleRateHz, int channels, int maxFrames, int latencyFrames);

    // Sets the ceiling (linear) and profile and clears all state (silence history, unity gain).
    void start(double ceiling, const LimiterProfile& profile) noexcept;

    // Multiplies `frames` (<= maxFrames) input frames by `gain` and writes the limited signal,
    // delayed by latencyFrames, to output.
    void process(const float* const* input, int frames, float gain, float* const* output) noexcept;

    // The lowest envelope value so far (1 when the limiter never acted).
    double lowestGain() const noexcept { return lowestGain_; }

    int attackFrames() const noexcept { return attackFrames_; }
    // 5 samples: near the Nyquist frequency the far taps of the reconstruction add up coherently,
    // so samples a few frames from a peak still raise it; with 3 a full-scale tone at 0.499 of the
    // rate, cut abruptly, came out 0.14 dB above the ceiling. 5 leaves an attack of 8 frames at
    // 44.1 kHz.
    static constexpr int holdRadius = 5;

private:
    void detect(int64_t first, int64_t end) noexcept;
    void pushRequirement(int64_t interval, float requirement) noexcept;
    float envelopeAt(int64_t frame) noexcept;

    InterSamplePeakDetector detector_;
    int channels_ = 0;
    int latency_ = 0;
    int attackFrames_ = 0;
    int history_ = 0;

    // Gained input per channel at absolute frames [base_, base_ + count_).
    std::vector<std::vector<float>> signal_;
    int64_t base_ = 0;
    int64_t count_ = 0;
    // Gain each interval requires (1 when none), same indexing as signal_.
    std::vector<float> requirement_;
    int64_t nextInterval_ = 0;   // next interval to detect
    int64_t nextFrame_ = 0;      // next frame whose envelope value is due

    // Sliding minimum of the requirements below 1, as a monotonic queue of (interval, requirement).
    std::vector<int64_t> queueInterval_;
    std::vector<float> queueRequirement_;
    int queueHead_ = 0;
    int queueSize_ = 0;

    // Running sum over the last attackFrames values of (1 - windowed minimum).
    std::vector<double> deficit_;
    int deficitPosition_ = 0;
    double deficitSum_ = 0.0;

    double ceiling_ = 1.0;
    double releaseCoefficient_ = 0.0;
    int holdFrames_ = 0;
    int holdLeft_ = 0;
    double held_ = 1.0;          // window minimum after hold and release
    double envelope_ = 1.0;      // held_ averaged over the attack
    double lowestGain_ = 1.0;
    double sampleRate_ = 48000.0;
};

} // namespace bkloudness
