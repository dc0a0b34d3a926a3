#include "SteadyTone.h"

#include <algorithm>

namespace bkloudness {

namespace {

constexpr double residualTolerance = 1e-8;
constexpr double lowestSineSquared = 0.0035;

// Energy over x[0] .. x[count - 1] of the alternating-sign samples after two 16-sample moving
// sums. A moving sum steps by the difference of the value that enters and the one that leaves; it
// is kept as two interleaved running sums (every other position, each stepping by two
// differences), so that the additions wait on each other only half as often.
double nyquistEnergy(const float* x, int count) noexcept
{
    constexpr int length = 16;
    constexpr int maxCount = 64;
    constexpr int lead = 2 * (length - 1);
    // alternating[j + lead] is x[j] with every other sign flipped, j = -lead .. count - 1 (and
    // count, which fitTone may read, when count is odd).
    double alternating[maxCount + lead + 1];
    for (int j = -lead; j < count; j += 2) {
        alternating[j + lead] = static_cast<double>(x[j]);
        alternating[j + lead + 1] = -static_cast<double>(x[j + 1]);
    }
    const double* a = alternating + lead;

    // once[i]: first moving sum ending at x[i - (length - 1)], i = 0 .. count + length - 2.
    constexpr int onceCount = maxCount + length - 1;
    double once[onceCount];
    double even = 0.0, odd = 0.0;
    for (int j = -lead; j <= -(length - 1); j += 2) {
        even += a[j];
        odd += a[j + 1];
    }
    once[0] = even + odd;
    once[1] = once[0] + (a[-(length - 2)] - a[-lead]);
    for (int i = 2; i < count + length - 1; ++i) {
        const int j = i - (length - 1);
        once[i] = once[i - 2] + ((a[j] - a[j - length]) + (a[j - 1] - a[j - 1 - length]));
    }

    // The second moving sum at position i, as it reaches i = length - 1 and then each following one.
    double first = 0.0, second = 0.0;
    for (int i = 0; i < length; i += 2) {
        first += once[i];
        second += once[i + 1];
    }
    double twice[2] = {first + second, 0.0};
    twice[1] = twice[0] + (once[length] - once[0]);
    double energy = twice[0] * twice[0] + twice[1] * twice[1];
    for (int i = length + 1; i < count + length - 1; i += 2) {
        twice[0] += (once[i] - once[i - length]) + (once[i - 1] - once[i - 1 - length]);
        energy += twice[0] * twice[0];
        if (i + 1 < count + length - 1) {
            twice[1] += (once[i + 1] - once[i + 1 - length]) + (once[i] - once[i - length]);
            energy += twice[1] * twice[1];
        }
    }
    return energy;
}

} // namespace

ToneFit fitTone(const float* x, int count) noexcept
{
    // With y[k] = x[k-1] + x[k+1], the least-squares 2 cos(w) is sum(x y) / sum(x x) and the
    // residual energy sum((y - 2 cos(w) x)^2) is sum(y y) - sum(x y)^2 / sum(x x).
    // Each sum is kept as two, of the even and of the odd samples, so that its additions wait on
    // each other only half as often.
    double sums[2][3] = {};
    int k = 0;
    for (; k + 1 < count; k += 2) {
        for (int lane = 0; lane < 2; ++lane) {
            const double value = x[k + lane];
            const double y = static_cast<double>(x[k + lane - 1]) + static_cast<double>(x[k + lane + 1]);
            sums[lane][0] += value * value;
            sums[lane][1] += value * y;
            sums[lane][2] += y * y;
        }
    }
    if (k < count) {
        const double value = x[k];
        const double y = static_cast<double>(x[k - 1]) + static_cast<double>(x[k + 1]);
        sums[0][0] += value * value;
        sums[0][1] += value * y;
        sums[0][2] += y * y;
    }
    const double xx = sums[0][0] + sums[1][0], xy = sums[0][1] + sums[1][1], yy = sums[0][2] + sums[1][2];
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
