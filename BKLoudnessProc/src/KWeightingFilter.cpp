#include "KWeightingFilter.h"

#include <cmath>

namespace bkloudness {

namespace {

// ITU-R BS.1770-4, Table 1: stage 1 (shelving) at 48 kHz.
constexpr BiquadCoefficients standardShelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                           0.73248077421585};
// ITU-R BS.1770-4, Table 2: stage 2 (high-pass) at 48 kHz.
constexpr BiquadCoefficients standardHighPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
constexpr double standardRateHz = 48000.0;

// The section as designed at fromRateHz, moved to toRateHz: with z = (k + s) / (k - s), k = 2 fs,
// the digital section becomes the analog section N(s) / D(s), which the bilinear transform at the
// new rate turns back into a digital one.
BiquadCoefficients resample(const BiquadCoefficients& c, double fromRateHz, double toRateHz) noexcept
{
    const double k = 2.0 * fromRateHz;
    // N(s) = n2 s^2 + n1 s + n0 and D(s) = d2 s^2 + d1 s + d0 (up to a common factor).
    const double n2 = c.b0 - c.b1 + c.b2, n1 = 2.0 * k * (c.b0 - c.b2), n0 = k * k * (c.b0 + c.b1 + c.b2);
    const double d2 = 1.0 - c.a1 + c.a2, d1 = 2.0 * k * (1.0 - c.a2), d0 = k * k * (1.0 + c.a1 + c.a2);
    const double q = 2.0 * toRateHz;
    const double qq = q * q;
    const double norm = d2 * qq + d1 * q + d0;
    BiquadCoefficients r;
    r.b0 = (n2 * qq + n1 * q + n0) / norm;
    r.b1 = 2.0 * (n0 - n2 * qq) / norm;
    r.b2 = (n2 * qq - n1 * q + n0) / norm;
    r.a1 = 2.0 * (d0 - d2 * qq) / norm;
    r.a2 = (d2 * qq - d1 * q + d0) / norm;
    return r;
}

} // namespace

BiquadCoefficients KWeightingFilter::designShelf(double sampleRateHz) noexcept
{
    return sampleRateHz == standardRateHz ? standardShelf : resample(standardShelf, standardRateHz, sampleRateHz);
}

BiquadCoefficients KWeightingFilter::designHighPass(double sampleRateHz) noexcept
{
    return sampleRateHz == standardRateHz ? standardHighPass : resample(standardHighPass, standardRateHz, sampleRateHz);
}

void KWeightingFilter::prepare(double sampleRateHz) noexcept
{
    shelf_ = designShelf(sampleRateHz);
    highPass_ = designHighPass(sampleRateHz);
    reset();
}

void KWeightingFilter::reset() noexcept
{
    shelfState1_ = shelfState2_ = 0.0;
    highPassState1_ = highPassState2_ = 0.0;
}

double KWeightingFilter::processSumOfSquares(const float* input, int frames) noexcept
{
    const BiquadCoefficients s = shelf_;
    const BiquadCoefficients h = highPass_;
    double s1 = shelfState1_, s2 = shelfState2_;
    double h1 = highPassState1_, h2 = highPassState2_;
    double sum = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double x = input[i];
        const double y = s.b0 * x + s1;
        s1 = s.b1 * x - s.a1 * y + s2;
        s2 = s.b2 * x - s.a2 * y;
        const double z = h.b0 * y + h1;
        h1 = h.b1 * y - h.a1 * z + h2;
        h2 = h.b2 * y - h.a2 * z;
        sum += z * z;
    }
    if (!std::isfinite(sum)) {
        // A NaN or infinite sample would stay in the recursion for the rest of the programme;
        // the stretch counts as silent and the filter starts afresh.
        reset();
        return 0.0;
    }
    shelfState1_ = s1;
    shelfState2_ = s2;
    highPassState1_ = h1;
    highPassState2_ = h2;
    return sum;
}

} // namespace bkloudness
