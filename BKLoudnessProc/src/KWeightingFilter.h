// The K-weighting pre-filter of ITU-R BS.1770-4 for one channel.
#pragma once

namespace bkloudness {

// Coefficients of one second-order section, a0 normalised to 1:
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct BiquadCoefficients {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Stage 1 (high shelf, the acoustic effect of the head) followed by stage 2 (the RLB high-pass),
// both designed for the sample rate, in double precision with transposed direct form II.
class KWeightingFilter {
public:
    // Designs both stages for sampleRateHz (> 0) and clears the state.
    void prepare(double sampleRateHz) noexcept;

    // Clears the filter memory.
    void reset() noexcept;

    // Filters `frames` samples and returns the sum of the squared K-weighted samples.
    double processSumOfSquares(const float* input, int frames) noexcept;

    const BiquadCoefficients& shelf() const noexcept { return shelf_; }
    const BiquadCoefficients& highPass() const noexcept { return highPass_; }

    static BiquadCoefficients designShelf(double sampleRateHz) noexcept;
    static BiquadCoefficients designHighPass(double sampleRateHz) noexcept;

private:
    BiquadCoefficients shelf_;
    BiquadCoefficients highPass_;
    double shelfState1_ = 0.0, shelfState2_ = 0.0;
    double highPassState1_ = 0.0, highPassState2_ = 0.0;
};

} // namespace bkloudness
