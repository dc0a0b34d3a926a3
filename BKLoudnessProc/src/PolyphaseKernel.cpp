#include "PolyphaseKernel.h"

#include "VectorPath.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if BK_LOUDNESS_AVX2_PATH
#include <immintrin.h>
#endif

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
        std::vector<double> rowCoefficients(static_cast<size_t>(taps));
        double sum = 0.0;
        for (int j = 0; j < taps; ++j) {
            rowCoefficients[j] = windowedSinc(j - before - fraction, taps, kaiserBeta);
            sum += rowCoefficients[j];
        }
        for (int j = 0; j < taps; ++j)
            coefficients_[static_cast<size_t>(p) * taps + j] = static_cast<float>(rowCoefficients[j] / sum);
    }
}

#if defined(__SSE__)
namespace {

// (lane 0 + lane 1) + (lane 2 + lane 3): the order in which interpolate adds its partial sums.
float addLanes(__m128 sums) noexcept
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, sums);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

#if BK_LOUDNESS_AVX2_PATH
// The long kernel's sums in 256-bit lanes: the low half of `low` is interpolateLong's s0, its high
// half s1; `high` holds s2 and s3. Each lane adds the same products in the same order.
BK_LOUDNESS_AVX2_TARGET float addSums(__m256 low, __m256 high) noexcept
{
    const __m128 s01 = _mm_add_ps(_mm256_castps256_ps128(low), _mm256_extractf128_ps(low, 1));
    const __m128 s23 = _mm_add_ps(_mm256_castps256_ps128(high), _mm256_extractf128_ps(high, 1));
    return addLanes(_mm_add_ps(s01, s23));
}

BK_LOUDNESS_AVX2_TARGET float interpolateLongAvx2(const float* c, const float* x, int taps) noexcept
{
    __m256 low = _mm256_setzero_ps(), high = _mm256_setzero_ps();
    for (int j = 0; j < taps; j += 16) {
        low = _mm256_add_ps(low, _mm256_mul_ps(_mm256_loadu_ps(c + j), _mm256_loadu_ps(x + j)));
        high = _mm256_add_ps(high, _mm256_mul_ps(_mm256_loadu_ps(c + j + 8), _mm256_loadu_ps(x + j + 8)));
    }
    return addSums(low, high);
}

BK_LOUDNESS_AVX2_TARGET void interpolateLongTwoAvx2(const float* c0, const float* x0, const float* c1, const float* x1, int taps,
                                                    float out[2]) noexcept
{
    __m256 low0 = _mm256_setzero_ps(), high0 = _mm256_setzero_ps();
    __m256 low1 = _mm256_setzero_ps(), high1 = _mm256_setzero_ps();
    for (int j = 0; j < taps; j += 16) {
        low0 = _mm256_add_ps(low0, _mm256_mul_ps(_mm256_loadu_ps(c0 + j), _mm256_loadu_ps(x0 + j)));
        low1 = _mm256_add_ps(low1, _mm256_mul_ps(_mm256_loadu_ps(c1 + j), _mm256_loadu_ps(x1 + j)));
        high0 = _mm256_add_ps(high0, _mm256_mul_ps(_mm256_loadu_ps(c0 + j + 8), _mm256_loadu_ps(x0 + j + 8)));
        high1 = _mm256_add_ps(high1, _mm256_mul_ps(_mm256_loadu_ps(c1 + j + 8), _mm256_loadu_ps(x1 + j + 8)));
    }
    out[0] = addSums(low0, high0);
    out[1] = addSums(low1, high1);
}
#endif

} // namespace
#endif

void PolyphaseKernel::interpolateTwo(const float* atK0, int phase0, const float* atK1, int phase1, float out[2]) const noexcept
{
#if defined(__SSE__)
    if (phase0 != 0 && phase1 != 0) {
        // Lane k of each sum is interpolate's partial sum s<k>.
        const float* c0 = row(phase0);
        const float* c1 = row(phase1);
        const float* x0 = atK0 - reachBefore();
        const float* x1 = atK1 - reachBefore();
        __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps();
        for (int j = 0; j < taps_; j += 4) {
            s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(c0 + j), _mm_loadu_ps(x0 + j)));
            s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(c1 + j), _mm_loadu_ps(x1 + j)));
        }
        out[0] = addLanes(s0);
        out[1] = addLanes(s1);
        return;
    }
#endif
    out[0] = interpolate(atK0, phase0);
    out[1] = interpolate(atK1, phase1);
}

void PolyphaseKernel::interpolateLongTwo(const float* atK0, int phase0, const float* atK1, int phase1, float out[2]) const noexcept
{
#if defined(__SSE__)
    if (phase0 != 0 && phase1 != 0) {
        assert(taps_ % 16 == 0);
        // Each value's four sums are interpolateLong's.
        const float* c0 = row(phase0);
        const float* c1 = row(phase1);
        const float* x0 = atK0 - reachBefore();
        const float* x1 = atK1 - reachBefore();
#if BK_LOUDNESS_AVX2_PATH
        if (vectorPath() == VectorPath::Avx2) {
            interpolateLongTwoAvx2(c0, x0, c1, x1, taps_, out);
            return;
        }
#endif
        __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
        __m128 b0 = _mm_setzero_ps(), b1 = _mm_setzero_ps(), b2 = _mm_setzero_ps(), b3 = _mm_setzero_ps();
        for (int j = 0; j < taps_; j += 16) {
            a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_loadu_ps(c0 + j), _mm_loadu_ps(x0 + j)));
            b0 = _mm_add_ps(b0, _mm_mul_ps(_mm_loadu_ps(c1 + j), _mm_loadu_ps(x1 + j)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_loadu_ps(c0 + j + 4), _mm_loadu_ps(x0 + j + 4)));
            b1 = _mm_add_ps(b1, _mm_mul_ps(_mm_loadu_ps(c1 + j + 4), _mm_loadu_ps(x1 + j + 4)));
            a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_loadu_ps(c0 + j + 8), _mm_loadu_ps(x0 + j + 8)));
            b2 = _mm_add_ps(b2, _mm_mul_ps(_mm_loadu_ps(c1 + j + 8), _mm_loadu_ps(x1 + j + 8)));
            a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_loadu_ps(c0 + j + 12), _mm_loadu_ps(x0 + j + 12)));
            b3 = _mm_add_ps(b3, _mm_mul_ps(_mm_loadu_ps(c1 + j + 12), _mm_loadu_ps(x1 + j + 12)));
        }
        out[0] = addLanes(_mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3)));
        out[1] = addLanes(_mm_add_ps(_mm_add_ps(b0, b1), _mm_add_ps(b2, b3)));
        return;
    }
#endif
    out[0] = interpolateLong(atK0, phase0);
    out[1] = interpolateLong(atK1, phase1);
}

float PolyphaseKernel::interpolateLong(const float* atK, int phase) const noexcept
{
    if (phase == 0)
        return *atK;
    assert(taps_ % 16 == 0);
    const float* c = row(phase);
    const float* x = atK - reachBefore();
#if BK_LOUDNESS_AVX2_PATH
    if (vectorPath() == VectorPath::Avx2)
        return interpolateLongAvx2(c, x, taps_);
#endif
#if defined(__SSE__)
    // SSE is part of every x86-64 target: the baseline build uses it without run-time dispatch.
    __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
    for (int j = 0; j < taps_; j += 16) {
        s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(c + j), _mm_loadu_ps(x + j)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(c + j + 4), _mm_loadu_ps(x + j + 4)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(c + j + 8), _mm_loadu_ps(x + j + 8)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(c + j + 12), _mm_loadu_ps(x + j + 12)));
    }
    return addLanes(_mm_add_ps(_mm_add_ps(s0, s1), _mm_add_ps(s2, s3)));
#else
    float s[16] = {};
    for (int j = 0; j < taps_; j += 16)
        for (int lane = 0; lane < 16; ++lane)
            s[lane] += c[j + lane] * x[j + lane];
    float lanes[4];
    for (int lane = 0; lane < 4; ++lane)
        lanes[lane] = (s[lane] + s[lane + 4]) + (s[lane + 8] + s[lane + 12]);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#endif
}

} // namespace bkloudness
