#include "PolyphaseKernel.h"

#include <cmath>
#include <numbers>

namespace bkloudness {

namespace {

// Zeroth-order modified Bessel function of the first kind (power series; converges for all x).
double besselI0(double x) noexcept
{
    double sum = 1.0;
    double term = 1.0;
    const double quarterSquare = x * x / 4.0;
    for (int k = 1; k < 100 && term > 1e-17 * sum; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

} // namespace

double PolyphaseKernel::windowedSinc(double t, int taps, double kaiserBeta) noexcept
{
    const double halfWidth = taps / 2.0;
    const double relative = t / halfWidth;
    if (std::abs(relative) >= 1.0)
        return 0.0;
    const double window = besselI0(kaiserBeta * std::sqrt(1.0 - relative * relative)) / besselI0(kaiserBeta);
    const double sinc = t == 0.0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    return sinc * window;
}

void PolyphaseKernel::prepare(int taps, int phases, double kaiserBeta)
{
    taps_ = taps;
    phases_ = phases;
    coefficients_.assign(static_cast<size_t>(taps) * phases, 0.0f);
    const int before = taps / 2 - 1;
    for (int p = 0; p < phases; ++p) {
        const double fraction = static_cast<double>(p) / phases;
        double rowCoefficients[64];
        double sum = 0.0;
        for (int j = 0; j < taps; ++j) {
            rowCoefficients[j] = windowedSinc(j - before - fraction, taps, kaiserBeta);
            sum += rowCoefficients[j];
        }
        for (int j = 0; j < taps; ++j)
            coefficients_[static_cast<size_t>(p) * taps + j] = static_cast<float>(rowCoefficients[j] / sum);
    }
}

} // namespace bkloudness
