// Short interpolator of the point half a sample after a sample.
#pragma once

namespace bkloudness {

// A 16-tap Kaiser-windowed sinc (beta 2), normalised to unity gain at DC. Cheap enough to run on
// every sample: the samples and these half-sample points together form a coarse curve of the
// band-limited signal that under-reads a lobe by at most 2.6 dB up to 0.45 of the sample rate (the
// interpolator's gain stays between 0.975 and 1.089 there, and a lobe's top can fall a quarter
// sample from the nearest point: cos(2 pi 0.45 / 4) = 0.76); near the Nyquist frequency its gain
// falls to -8 dB (0.49 of the rate).
class HalfSampleInterpolator {
public:
    static constexpr int taps = 16;

    void prepare() noexcept;

    // The value half a sample after x[0]; reads x[-7] to x[8].
    float after(const float* x) const noexcept
    {
        const float* w = x - (taps / 2 - 1);
        float sum = 0.0f;
        for (int j = 0; j < taps / 2; ++j)
            sum += half_[j] * (w[j] + w[taps - 1 - j]);
        return sum;
    }

    // out[i] = after(x + i) for i < count, eight or four at a time (VectorPath.h); each value is
    // exactly after()'s.
    void afterEach(const float* x, int count, float* out) const noexcept;

private:
    float half_[taps / 2] = {};   // left half of the symmetric kernel
};

} // namespace bkloudness
