#include "HalfSampleInterpolator.h"

#include "PolyphaseKernel.h"
#include "VectorPath.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if BK_LOUDNESS_AVX2_PATH
#include <immintrin.h>
#endif

namespace bkloudness {

namespace {

constexpr double kaiserBeta = 2.0;

#if BK_LOUDNESS_AVX2_PATH
// afterEach eight at a time; returns how many values it wrote (a multiple of 8).
BK_LOUDNESS_AVX2_TARGET int afterEachAvx2(const float* half, const float* x, int count, float* out) noexcept
{
    constexpr int taps = HalfSampleInterpolator::taps;
    const float* w = x - (taps / 2 - 1);
    __m256 halves[taps / 2];
    for (int j = 0; j < taps / 2; ++j)
        halves[j] = _mm256_set1_ps(half[j]);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 sum = _mm256_setzero_ps();
        for (int j = 0; j < taps / 2; ++j) {
            const __m256 pair = _mm256_add_ps(_mm256_loadu_ps(w + i + j), _mm256_loadu_ps(w + i + taps - 1 - j));
            sum = _mm256_add_ps(sum, _mm256_mul_ps(halves[j], pair));
        }
        _mm256_storeu_ps(out + i, sum);
    }
    return i;
}
#endif

} // namespace

void HalfSampleInterpolator::prepare() noexcept
{
    double sum = 0.0;
    double half[taps / 2];
    for (int j = 0; j < taps / 2; ++j) {
        // Tap j multiplies x[k - 7 + j] and, by symmetry, x[k + 8 - j]; its offset from k + 0.5 is j - 7.5.
        half[j] = PolyphaseKernel::windowedSinc(j - (taps / 2 - 1) - 0.5, taps, kaiserBeta);
        sum += 2.0 * half[j];
    }
    for (int j = 0; j < taps / 2; ++j)
        half_[j] = static_cast<float>(half[j] / sum);
}

void HalfSampleInterpolator::afterEach(const float* x, int count, float* out) const noexcept
{
    int i = 0;
#if BK_LOUDNESS_AVX2_PATH
    if (vectorPath() == VectorPath::Avx2)
        i = afterEachAvx2(half_, x, count, out);
#endif
#if defined(__SSE__)
    // SSE is part of every x86-64 target: the baseline build uses it without run-time dispatch.
    const float* w = x - (taps / 2 - 1);
    __m128 half[taps / 2];
    for (int j = 0; j < taps / 2; ++j)
        half[j] = _mm_set1_ps(half_[j]);
    for (; i + 4 <= count; i += 4) {
        // Lanes i .. i + 3, each summed in after()'s order.
        __m128 sum = _mm_setzero_ps();
        for (int j = 0; j < taps / 2; ++j) {
            const __m128 pair = _mm_add_ps(_mm_loadu_ps(w + i + j), _mm_loadu_ps(w + i + taps - 1 - j));
            sum = _mm_add_ps(sum, _mm_mul_ps(half[j], pair));
        }
        _mm_storeu_ps(out + i, sum);
    }
#endif
    for (; i < count; ++i)
        out[i] = after(x + i);
}

} // namespace bkloudness
