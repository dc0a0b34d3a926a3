#include "KWeightingFilter.h"

#include <cmath>
#include <numbers>

namespace bkloudness {

namespace {

// Analog prototypes of the two stages. BS.1770-4 gives the filter only as 48 kHz coefficients
// (Tables 1 and 2); these centre frequencies, quality factors and gains are the prototype whose
// bilinear transform, pre-warped at the centre frequency, reproduces those coefficients to better
// than 1e-8 at 48 kHz (checked by the tests), so the same response is obtained at any rate.
constexpr double shelfCentreHz = 1681.974450955533;
constexpr double shelfGainDb = 3.999843853973347;
constexpr double shelfQ = 0.7071752369554196;
// Exponent that places the shelf's mid-band gain (Vb = Vh^e) where the 48 kHz coefficients put it.
constexpr double shelfBandGainExponent = 0.4996667741545416;
constexpr double highPassCentreHz = 38.13547087602444;
constexpr double highPassQ = 0.5003270373238773;

} // namespace

BiquadCoefficients KWeightingFilter::designShelf(double sampleRateHz) noexcept
{
    const double k = std::tan(std::numbers::pi * shelfCentreHz / sampleRateHz);
    const double vh = std::pow(10.0, shelfGainDb / 20.0);
    const double vb = std::pow(vh, shelfBandGainExponent);
    const double a0 = 1.0 + k / shelfQ + k * k;
    BiquadCoefficients c;
    c.b0 = (vh + vb * k / shelfQ + k * k) / a0;
    c.b1 = 2.0 * (k * k - vh) / a0;
    c.b2 = (vh - vb * k / shelfQ + k * k) / a0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / shelfQ + k * k) / a0;
    return c;
}

BiquadCoefficients KWeightingFilter::designHighPass(double sampleRateHz) noexcept
{
    const double k = std::tan(std::numbers::pi * highPassCentreHz / sampleRateHz);
    const double a0 = 1.0 + k / highPassQ + k * k;
    BiquadCoefficients c;
    // BS.1770 keeps the numerator 1, -2, 1 unnormalised; the -0.691 dB term of the loudness
    // formula accounts for the resulting gain at 1 kHz.
    c.b0 = 1.0;
    c.b1 = -2.0;
    c.b2 = 1.0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / highPassQ + k * k) / a0;
    return c;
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
        const double z = y + h1;
        h1 = -2.0 * y - h.a1 * z + h2;
        h2 = y - h.a2 * z;
        sum += z * z;
    }
    shelfState1_ = s1;
    shelfState2_ = s2;
    highPassState1_ = h1;
    highPassState2_ = h2;
    return sum;
}

} // namespace bkloudness
