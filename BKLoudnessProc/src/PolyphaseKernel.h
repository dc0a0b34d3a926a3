// Band-limited interpolation kernel tabulated at fractional sample positions.
#pragma once

#include <vector>

namespace bkloudness {

// A Kaiser-windowed sinc interpolator with cut-off at the Nyquist frequency, tabulated for the
// positions k + p / phases (p = 0 .. phases-1) between two samples. Row p holds `taps` coefficients
// applied to the samples x[k - taps/2 + 1] .. x[k + taps/2]. Every row is scaled to unit DC gain,
// and row 0 is the identity (the sinc is zero at every other integer offset).
class PolyphaseKernel {
public:
    // taps: even, 4 to 1024; phases: >= 1; kaiserBeta: window shape (larger: lower side lobes,
    // wider transition band).
    void prepare(int taps, int phases, double kaiserBeta);

    int taps() const noexcept { return taps_; }
    int phases() const noexcept { return phases_; }

    // Samples needed before and after the sample at k to interpolate anywhere in [k, k+1).
    int reachBefore() const noexcept { return taps_ / 2 - 1; }
    int reachAfter() const noexcept { return taps_ / 2; }

    const float* row(int phase) const noexcept { return coefficients_.data() + phase * taps_; }

    // The interpolated value at k + phase / phases, where `atK` points at x[k].
    float interpolate(const float* atK, int phase) const noexcept
    {
        if (phase == 0)
            return *atK;
        const float* c = row(phase);
        const float* x = atK - reachBefore();
        // Four partial sums in a fixed order: deterministic and vectorisable.
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (int j = 0; j < taps_; j += 4) {
            s0 += c[j] * x[j];
            s1 += c[j + 1] * x[j + 1];
            s2 += c[j + 2] * x[j + 2];
            s3 += c[j + 3] * x[j + 3];
        }
        return (s0 + s1) + (s2 + s3);
    }

    // The same value for long kernels (taps a multiple of 16), summed in 16 lanes (SSE or AVX2,
    // VectorPath.h); the lanes are added in a fixed order, so every path gives the same value.
    float interpolateLong(const float* atK, int phase) const noexcept;

    // Two values at once: out[0] and out[1] are exactly interpolate (interpolateLong) at atK0,
    // phase0 and at atK1, phase1. Each sum waits on its own additions; run side by side, the two
    // take little longer than one.
    void interpolateTwo(const float* atK0, int phase0, const float* atK1, int phase1, float out[2]) const noexcept;
    void interpolateLongTwo(const float* atK0, int phase0, const float* atK1, int phase1, float out[2]) const noexcept;

    // The windowed sinc itself at offset t (in samples) for a kernel of `taps` taps.
    static double windowedSinc(double t, int taps, double kaiserBeta) noexcept;

private:
    int taps_ = 0;
    int phases_ = 0;
    std::vector<float> coefficients_;
};

} // namespace bkloudness
