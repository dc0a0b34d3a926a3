#include "SteadyTone.h"

#include <algorithm>

namespace bkloudness {

namespace {

constexpr double residualTolerance = 1e-8;
constexpr double lowestSineSquared = 0.0035;

// Energy over x[0] .. x[count - 1] of the alternating-sign samples after two 16-sample moving sums.
double nyquistEnergy(const float* x, int count) noexcept
{
    constexpr int length = 16;
    constexpr int maxCount = 64;
    // once[i]: first moving sum ending at x[i - (length - 1)], i = 0 .. count + length - 2.
    double once[maxCount + length];
    double sum = 0.0;
    for (int j = -2 * (length - 1); j < count; ++j) {
        const double alternating = (j & 1) != 0 ? -static_cast<double>(x[j]) : static_cast<double>(x[j]);
        sum += alternating;
        if (j - length >= -2 * (length - 1))
            sum -= (((j - length) & 1) != 0 ? -static_cast<double>(x[j - length]) : static_cast<double>(x[j - length]));
        if (j >= -(length - 1))
            once[j + (length - 1)] = sum;
    }
    double energy = 0.0;
    double twice = 0.0;
    for (int i = 0; i < count + length - 1; ++i) {
        twice += once[i];
        if (i >= length)
            twice -= once[i - length];
        if (i >= length - 1)
            energy += twice * twice;
    }
    return energy;
}

} // namespace

ToneFit fitTone(const float* x, int count) noexcept
{
    // With y[k] = x[k-1] + x[k+1], the least-squares 2 cos(w) is sum(x y) / sum(x x) and the
    // residual energy sum((y - 2 cos(w) x)^2) is sum(y y) - sum(x y)^2 / sum(x x).
    double xx = 0.0, xy = 0.0, yy = 0.0;
    for (int k = 0; k < count; ++k) {
        const double value = x[k];
        const double y = static_cast<double>(x[k - 1]) + static_cast<double>(x[k + 1]);
        xx += value * value;
        xy += value * y;
        yy += y * y;
    }
    ToneFit fit;
    fit.energy = xx;
    if (!(xx > 0.0))
        return fit;
    fit.highShare = std::min(1.0, nyquistEnergy(x, count) / (65536.0 * xx));
    fit.cosine = 0.5 * xy / xx;
    const double sineSquared = 1.0 - fit.cosine * fit.cosine;
    if (!(sineSquared >= lowestSineSquared))
        return fit;
    const double residual = std::max(0.0, yy - xy * xy / xx);
    if (!(residual <= residualTolerance * 4.0 * sineSquared * xx))
        return fit;
    fit.steady = true;
    const double inverse = 0.25 / sineSquared;
    double peak = 0.0;
    for (int k = 0; k < count; ++k) {
        const double value = x[k];
        const double difference = static_cast<double>(x[k + 1]) - static_cast<double>(x[k - 1]);
        peak = std::max(peak, value * value + difference * difference * inverse);
    }
    fit.peakSquared = peak;
    return fit;
}

} // namespace bkloudness
