#pragma once

#include "BlockVectorPath.h"

#if LOUDNESS_BLOCKS_AVX2_PATH
#include <immintrin.h>

// A 4 x 4 block of doubles turned over: out[i][j] = in[j][i]. For frame
// loops that keep one channel (or one section) per lane and load or store
// four executions of each at once.
LOUDNESS_BLOCKS_AVX2_TARGET inline void transpose4(const __m256d* in, __m256d* out) noexcept
{
    const __m256d low01 = _mm256_unpacklo_pd(in[0], in[1]);  // in0[0] in1[0] in0[2] in1[2]
    const __m256d high01 = _mm256_unpackhi_pd(in[0], in[1]); // in0[1] in1[1] in0[3] in1[3]
    const __m256d low23 = _mm256_unpacklo_pd(in[2], in[3]);
    const __m256d high23 = _mm256_unpackhi_pd(in[2], in[3]);
    out[0] = _mm256_permute2f128_pd(low01, low23, 0x20);
    out[1] = _mm256_permute2f128_pd(high01, high23, 0x20);
    out[2] = _mm256_permute2f128_pd(low01, low23, 0x31);
    out[3] = _mm256_permute2f128_pd(high01, high23, 0x31);
}
#endif
