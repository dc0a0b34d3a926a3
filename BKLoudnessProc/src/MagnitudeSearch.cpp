#include "MagnitudeSearch.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bkloudness {

float largestMagnitude(const float* x, int n) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if defined(__SSE2__)
    // MAXPS returns its second operand where either is NaN: the running maxima stay numbers. The
    // maximum is exact, so the order in which the lanes take it changes nothing.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 peaks0 = _mm_setzero_ps(), peaks1 = _mm_setzero_ps();
    for (; i + 8 <= n; i += 8) {
        peaks0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i), magnitude), peaks0);
        peaks1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i + 4), magnitude), peaks1);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_max_ps(peaks0, peaks1));
    for (float lane : lanes)
        peak = std::max(peak, lane);
#endif
    for (; i < n; ++i)
        peak = std::max(peak, std::abs(x[i]));
    return peak;
}

int firstAtLeast(const float* x, int n, float least) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 bound = _mm_set1_ps(least);
    for (; i + 4 <= n; i += 4) {
        const int reached = _mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(x + i), bound));
        if (reached != 0)
            return i + __builtin_ctz(static_cast<unsigned>(reached));
    }
#endif
    for (; i < n; ++i) {
        if (x[i] >= least)
            return i;
    }
    return n;
}

} // namespace bkloudness
