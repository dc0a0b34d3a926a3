// The K-weighting pre-filter of ITU-R BS.1770-4 for one channel.
#pragma once

namespace bkloudness {

// Coefficients of one second-order section, a0 normalised to 1:
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct BiquadCoefficients {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Stage 1 (high shelf, the acoustic effect of the head) followed by stage 2 (the RLB high-pass),
// in double precision with transposed direct form II.
//
// BS.1770-4 gives both stages only as 48 kHz coefficients (Tables 1 and 2). For another rate each
// stage is taken back to the analog domain through the inverse bilinear transform at 48 kHz and
// brought to the new rate through the bilinear transform: the frequency response then matches the
// standard's within 0.02 dB over the audio band at any rate (0.001 dB below 500 Hz), and 48 kHz
// gets the standard's coefficients themselves.
class KWeightingFilter {
public:
    // Designs both stages for sampleRateHz (> 0) and clears the state.
    void prepare(double sampleRateHz) noexcept;

    // Clears the filter memory.
    void reset() noexcept;

    // Filters `frames` samples and returns the sum of the squared K-weighted samples; a stretch
    // holding a non-finite sample returns 0 and clears the filter memory.
    double processSumOfSquares(const float* input, int frames) noexcept;

    // The same for two channels at once, side by side in vector lanes where the target has them:
    // each filter's state, sum and result are exactly what processSumOfSquares gives it. The
    // recursion waits on every sample's result before the next; two channels at a time fill the
    // time it waits.
    static void processPairSumOfSquares(KWeightingFilter& first, const float* firstInput, KWeightingFilter& second,
                                        const float* secondInput, int frames, double sums[2]) noexcept;

    // The same for four channels at once: in one 256-bit vector where the AVX2 path runs
    // (VectorPath.h), otherwise two pairs beside each other. sums[k] and the state of *filters[k]
    // are exactly what processSumOfSquares gives it.
    static void processFourSumOfSquares(KWeightingFilter* const filters[4], const float* const inputs[4], int frames,
                                        double sums[4]) noexcept;

    // The same for `count` channels, filters[k] on inputs[k]: up to six in one pass, as many
    // side by side in one vector as the path has lanes for and the rest beside them (a single
    // recursion leaves the processor idle most of the time).
    static void processSumsOfSquares(KWeightingFilter* const* filters, const float* const* inputs, int count, int frames,
                                     double* sums) noexcept;

    static BiquadCoefficients designShelf(double sampleRateHz) noexcept;
    static BiquadCoefficients designHighPass(double sampleRateHz) noexcept;

private:
    // Runs several filters side by side in vector lanes (KWeightingFilter.cpp).
    struct Together;

    // Keeps the state after a stretch whose sum of squares is `sum`, or starts afresh after a
    // non-finite one; returns what processSumOfSquares returns.
    double finish(double sum, double s1, double s2, double h1, double h2) noexcept;

    BiquadCoefficients shelf_;
    BiquadCoefficients highPass_;
    double shelfState1_ = 0.0, shelfState2_ = 0.0;
    double highPassState1_ = 0.0, highPassState2_ = 0.0;
};

} // namespace bkloudness
