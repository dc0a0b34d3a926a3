#include "SteadyTone.h"

#include "VectorLanes.h"

#include <algorithm>

namespace bkloudness {

namespace {

constexpr double residualTolerance = 1e-8;
constexpr double lowestSineSquared = 0.0035;

// The samples that the sums read, as doubles: at(k) is sample k of one block, or of two or four
// blocks side by side in vector lanes. The sums below take a source of either kind.
struct OneBlock {
    const float* x;
    double at(int k) const noexcept { return static_cast<double>(x[k]); }
};

#if defined(__SSE2__)
struct TwoBlocks {
    const float* first;
    const float* second;
    TwoLanes at(int k) const noexcept { return {_mm_set_pd(static_cast<double>(second[k]), static_cast<double>(first[k]))}; }
};
#endif

// Samples read before a block (the near-Nyquist sums' lead) and after it.
constexpr int readBefore = 30;
constexpr int readAfter = 1;
constexpr int maxCount = 64;

#if BK_LOUDNESS_AVX2_PATH
// Four blocks' samples, gathered once into one vector of doubles per position (rather than four
// loads and a conversion at every read: the sums read each position several times).
class FourBlocks {
public:
    BK_LOUDNESS_AVX2_TARGET FourBlocks(const float* const* blocks, int count) noexcept
    {
        int k = -readBefore;
        for (; k + 3 <= count + readAfter - 1; k += 4) {
            __m128 b0 = _mm_loadu_ps(blocks[0] + k), b1 = _mm_loadu_ps(blocks[1] + k);
            __m128 b2 = _mm_loadu_ps(blocks[2] + k), b3 = _mm_loadu_ps(blocks[3] + k);
            _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
            samples_[k + readBefore] = _mm256_cvtps_pd(b0);
            samples_[k + readBefore + 1] = _mm256_cvtps_pd(b1);
            samples_[k + readBefore + 2] = _mm256_cvtps_pd(b2);
            samples_[k + readBefore + 3] = _mm256_cvtps_pd(b3);
        }
        for (; k <= count + readAfter - 1; ++k)
            samples_[k + readBefore] = _mm256_cvtps_pd(_mm_set_ps(blocks[3][k], blocks[2][k], blocks[1][k], blocks[0][k]));
    }
    BK_LOUDNESS_AVX2_TARGET FourLanes at(int k) const noexcept { return {samples_[k + readBefore]}; }

private:
    __m256d samples_[readBefore + maxCount + readAfter];
};
#endif

// Energy over x[0] .. x[count - 1] of the alternating-sign samples after two 16-sample moving
// sums. A moving sum steps by the difference of the value that enters and the one that leaves; it
// is kept as two interleaved running sums (every other position, each stepping by two
// differences), so that the additions wait on each other only half as often.
template <class Source>
auto nyquistEnergy(const Source& x, int count) noexcept
{
    using V = decltype(x.at(0));
    constexpr int length = 16;
    constexpr int lead = 2 * (length - 1);
    static_assert(lead == readBefore);
    // alternating[j + lead] is x[j] with every other sign flipped, j = -lead .. count - 1 (and
    // count, which fitTone may read, when count is odd).
    V alternating[maxCount + lead + 1];
    for (int j = -lead; j < count; j += 2) {
        alternating[j + lead] = x.at(j);
        alternating[j + lead + 1] = -x.at(j + 1);
    }
    const V* a = alternating + lead;

    // once[i]: first moving sum ending at x[i - (length - 1)], i = 0 .. count + length - 2.
    constexpr int onceCount = maxCount + length - 1;
    V once[onceCount];
    V even{}, odd{};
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
    V first{}, second{};
    for (int i = 0; i < length; i += 2) {
        first += once[i];
        second += once[i + 1];
    }
    V twice[2] = {first + second, V{}};
    twice[1] = twice[0] + (once[length] - once[0]);
    V energy = twice[0] * twice[0] + twice[1] * twice[1];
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

// With y[k] = x[k-1] + x[k+1]: sums[0] = sum(x x), sums[1] = sum(x y), sums[2] = sum(y y).
// Each sum is kept as two, of the even and of the odd samples, so that its additions wait on
// each other only half as often.
template <class Source, class V>
void recurrenceSums(const Source& x, int count, V sums[3]) noexcept
{
    V parts[2][3] = {};
    int k = 0;
    for (; k + 1 < count; k += 2) {
        for (int lane = 0; lane < 2; ++lane) {
            const V value = x.at(k + lane);
            const V y = x.at(k + lane - 1) + x.at(k + lane + 1);
            parts[lane][0] += value * value;
            parts[lane][1] += value * y;
            parts[lane][2] += y * y;
        }
    }
    if (k < count) {
        const V value = x.at(k);
        const V y = x.at(k - 1) + x.at(k + 1);
        parts[0][0] += value * value;
        parts[0][1] += value * y;
        parts[0][2] += y * y;
    }
    for (int s = 0; s < 3; ++s)
        sums[s] = parts[0][s] + parts[1][s];
}

// The fit from the block's sums; nyquist is called for the near-Nyquist energy only where the
// block is not silent.
template <class NyquistEnergy>
ToneFit fitFromSums(const float* x, int count, double xx, double xy, double yy, NyquistEnergy nyquist) noexcept
{
    ToneFit fit;
    fit.energy = xx;
    if (!(xx > 0.0))
        return fit;
    fit.highShare = std::min(1.0, nyquist() / (65536.0 * xx));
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

} // namespace

ToneFit fitTone(const float* x, int count) noexcept
{
    // With y[k] = x[k-1] + x[k+1], the least-squares 2 cos(w) is sum(x y) / sum(x x) and the
    // residual energy sum((y - 2 cos(w) x)^2) is sum(y y) - sum(x y)^2 / sum(x x).
    const OneBlock samples{x};
    double sums[3];
    recurrenceSums(samples, count, sums);
    return fitFromSums(x, count, sums[0], sums[1], sums[2], [&] { return nyquistEnergy(samples, count); });
}

#if BK_LOUDNESS_AVX2_PATH
namespace {

// The sums of four blocks; the generic sums are inlined here, where the wide lanes' operations are
// available.
BK_LOUDNESS_AVX2_TARGET __attribute__((flatten)) void wideSums(const float* const* blocks, int count, double lanes[4][4]) noexcept
{
    const FourBlocks samples(blocks, count);
    FourLanes sums[3];
    recurrenceSums(samples, count, sums);
    const FourLanes nyquist = nyquistEnergy(samples, count);
    for (int s = 0; s < 3; ++s)
        _mm256_storeu_pd(lanes[s], sums[s].v);
    _mm256_storeu_pd(lanes[3], nyquist.v);
}

} // namespace
#endif

void fitFourTones(const float* const* blocks, int count, ToneFit fits[4]) noexcept
{
#if BK_LOUDNESS_AVX2_PATH
    if (vectorPath() == VectorPath::Avx2) {
        double lanes[4][4];
        wideSums(blocks, count, lanes);
        for (int b = 0; b < 4; ++b)
            fits[b] = fitFromSums(blocks[b], count, lanes[0][b], lanes[1][b], lanes[2][b], [&] { return lanes[3][b]; });
        return;
    }
#endif
    fitTones(blocks[0], blocks[1], count, fits);
    fitTones(blocks[2], blocks[3], count, fits + 2);
}

void fitTones(const float* first, const float* second, int count, ToneFit fits[2]) noexcept
{
#if defined(__SSE2__)
    const float* blocks[2] = {first, second};
    const TwoBlocks samples{first, second};
    TwoLanes sums[3];
    recurrenceSums(samples, count, sums);
    const TwoLanes nyquist = nyquistEnergy(samples, count);
    double lanes[4][2];
    for (int s = 0; s < 3; ++s)
        _mm_storeu_pd(lanes[s], sums[s].v);
    _mm_storeu_pd(lanes[3], nyquist.v);
    for (int b = 0; b < 2; ++b)
        fits[b] = fitFromSums(blocks[b], count, lanes[0][b], lanes[1][b], lanes[2][b], [&] { return lanes[3][b]; });
#else
    fits[0] = fitTone(first, count);
    fits[1] = fitTone(second, count);
#endif
}

} // namespace bkloudness
