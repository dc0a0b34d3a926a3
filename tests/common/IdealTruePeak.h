// The true peak that an ideal reconstruction of the samples reaches: the reference of the
// true-peak tests, independent of the library's interpolators.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace bktest {

namespace ideal {

// In-place iterative radix-2 FFT (sign -1: forward, +1: inverse without the 1/n scaling).
inline void fft(std::vector<std::complex<double>>& a, int sign)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = sign * 2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k) {
                // Twiddles recomputed every 64 steps keep the rounding of the recurrence small.
                if ((k & 63) == 0)
                    w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[start + k];
                const std::complex<double> v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

} // namespace ideal

// The highest absolute value of the band-limited (sinc) reconstructions of x and, when given, y,
// taken as silent before their first and after their last sample. The samples are embedded in
// silence (at least 4096 zeros either side: the periodic interpolation adds the sinc tails of the
// copies 8192 samples away, below 1e-4 of the signal) and interpolated exactly 8-fold by
// zero-padding their spectrum (the Nyquist bin split evenly between the two halves); each local
// maximum of the 8-fold curve is finished with a parabola (error below 0.001 dB up to 0.49 of the
// rate). This is the limit that windowed sincs of a few thousand taps approach: on hard-clipped
// noise a 4096-tap one reads 0.01-0.03 dB from it. Two real signals share one transform, x as its
// real part and y as its imaginary part: the interpolation is linear, so theirs come back apart.
inline double idealTruePeakOf(const std::vector<float>& x, const std::vector<float>* y)
{
    constexpr size_t margin = 4096;
    constexpr size_t factor = 8;
    const size_t length = std::max(x.size(), y ? y->size() : 0);
    size_t n = 1;
    while (n < length + 2 * margin)
        n <<= 1;
    std::vector<std::complex<double>> spectrum(n);
    for (size_t i = 0; i < x.size(); ++i)
        spectrum[margin + i].real(x[i]);
    for (size_t i = 0; y && i < y->size(); ++i)
        spectrum[margin + i].imag((*y)[i]);
    ideal::fft(spectrum, -1);
    const size_t m = n * factor;
    std::vector<std::complex<double>> up(m);
    for (size_t k = 0; k < n / 2; ++k)
        up[k] = spectrum[k];
    for (size_t k = n / 2 + 1; k < n; ++k)
        up[m - n + k] = spectrum[k];
    up[n / 2] = 0.5 * spectrum[n / 2];
    up[m - n / 2] = 0.5 * spectrum[n / 2];
    spectrum = {};
    ideal::fft(up, +1);
    const double scale = 1.0 / static_cast<double>(n);
    double peak = 0.0;
    const auto finish = [&peak](double a, double b, double c) {
        a = std::abs(a), b = std::abs(b), c = std::abs(c);
        peak = std::max(peak, b);
        const double curvature = 2.0 * b - a - c;
        if (b >= a && b >= c && curvature > 0.0)
            peak = std::max(peak, b + (a - c) * (a - c) / (8.0 * curvature));
    };
    for (size_t i = 1; i + 1 < m; ++i) {
        finish(up[i - 1].real(), up[i].real(), up[i + 1].real());
        if (y)
            finish(up[i - 1].imag(), up[i].imag(), up[i + 1].imag());
    }
    return peak * scale;
}

inline double idealTruePeak(const std::vector<float>& x)
{
    return idealTruePeakOf(x, nullptr);
}

// The highest true peak of all channels, two channels a transform.
inline double idealTruePeak(const std::vector<std::vector<float>>& channels)
{
    double peak = 0.0;
    for (size_t c = 0; c < channels.size(); c += 2)
        peak = std::max(peak, idealTruePeakOf(channels[c], c + 1 < channels.size() ? &channels[c + 1] : nullptr));
    return peak;
}

} // namespace bktest
