// Per-interval true-peak estimates for the limiter.
#pragma once

#include "PolyphaseKernel.h"

namespace bkloudness {

// Estimates, for every interval [k, k+1] between two samples, the largest absolute value that the
// band-limited reconstruction takes there: the signal is oversampled 8 times with a 32-tap
// Kaiser-windowed sinc and every local maximum of the oversampled curve is raised to the vertex of
// the parabola through it and its two neighbours (the parabola's own error is below 0.005 dB up to
// 0.45 of the sample rate). The kernel is 32 taps long because its look-ahead must leave room for
// the limiter's attack within the latency; its window (Kaiser beta 3) trades a slight over-reading
// in the upper band (at most +0.2 dB up to 0.45 of the rate, so such peaks are limited a little
// harder) for a response that stays within 0.13 dB of the 48-tap reconstruction of TruePeakMeter
// up to 0.49 of the rate at every phase: content close to the Nyquist frequency, as clipped
// material carries, is limited as the meter will read it.
class InterSamplePeakDetector {
public:
    static constexpr int maxIntervals = 16;

    void prepare();

    // Samples needed before the first and after the last interval's left sample.
    int reachBefore() const noexcept { return kernel_.reachBefore() + 1; }
    int reachAfter() const noexcept { return kernel_.reachAfter() + 1; }

    // Upper bound of |estimate| / max |x| over the reach: lets callers skip quiet stretches exactly.
    float boundFactor() const noexcept { return boundFactor_; }

    // For the `count` (<= maxIntervals) intervals whose left samples start at atFirst, raises
    // peaks[i] to the estimate of interval i.
    void accumulate(const float* atFirst, int count, float* peaks) const noexcept;

private:
    PolyphaseKernel kernel_;
    float boundFactor_ = 0.0f;
};

} // namespace bkloudness
