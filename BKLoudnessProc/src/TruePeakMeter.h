// True-peak meter for one channel.
#pragma once

#include "PolyphaseKernel.h"

#include <cstdint>
#include <vector>

namespace bkloudness {

// Finds the highest absolute value of the band-limited signal that the samples represent, in two
// stages. A short half-sample interpolator (16 taps) places every sample and every half-sample
// point; any local maximum of that coarse curve that comes within 6 dB of the peak found so far is
// then climbed on a 48-tap reconstruction tabulated at 1/64-sample steps and finished with a
// parabola. The coarse stage under-reads a lobe by at most 2.6 dB for content up to 0.45 of the
// sample rate, so the 6 dB window never misses a lobe that could raise the peak; the fine stage is
// within 0.003 dB of the ideal reconstruction there. Since only lobes near the running peak are
// refined, the cost per sample stays close to that of the coarse stage.
//
// The signal is taken as silent before the first and after the last sample; the ringing of an
// abrupt start or end counts. Results do not depend on how the input is split into calls.
class TruePeakMeter {
public:
    // Allocates for calls of up to maxFrames frames.
    void prepare(int maxFrames);

    // Forgets all samples; keeps the allocation.
    void reset() noexcept;

    // Feeds frames (<= maxFrames) samples.
    void process(const float* input, int frames) noexcept;

    // Highest absolute value of the reconstruction of all samples fed so far (linear, >= 0).
    double truePeak() const noexcept;

    // Highest absolute sample value fed so far (linear, >= 0).
    double samplePeak() const noexcept { return samplePeak_; }

private:
    // Scans positions [first, end) of `data`, whose element 0 is the sample at absolute index
    // dataBase, and raises runningPeak.
    void scan(const float* data, int64_t dataBase, int64_t first, int64_t end, float& runningPeak) const noexcept;
    float climbLobe(const float* data, int64_t dataBase, double position, float sign) const noexcept;
    float coarseHalfSample(const float* atK) const noexcept;

    PolyphaseKernel fine_;
    float coarse_[8] = {};              // left half of the symmetric 16-tap half-sample interpolator
    std::vector<float> buffer_;         // samples at absolute indices [base_, base_ + count_)
    mutable std::vector<float> tail_;   // scratch for the zero-padded end in truePeak()
    int64_t base_ = 0;
    int64_t count_ = 0;
    int64_t next_ = 0;                  // next position to scan
    float runningPeak_ = 0.0f;
    double samplePeak_ = 0.0;
};

} // namespace bkloudness
