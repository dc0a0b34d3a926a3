// Doubles side by side in vector lanes, with the arithmetic of double.
#pragma once

#include "VectorPath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if BK_LOUDNESS_AVX2_PATH
#include <immintrin.h>
#endif

namespace bkloudness {

// Each operation is the scalar one, lane by lane, and nothing is fused: code written once for a
// lane type (double, TwoLanes, FourLanes) runs one, two or four channels or blocks at once with
// the scalar results in every lane. Negation flips the sign bit, as the scalar one does.
// loadLanes / storeLanes move lane k from / to p[k].

inline double loadLanes(const double* p, double) noexcept { return p[0]; }
inline void storeLanes(double* p, double v) noexcept { p[0] = v; }

#if defined(__SSE2__)
// SSE2 is part of every x86-64 target.
struct TwoLanes {
    __m128d v;
};
inline TwoLanes operator+(TwoLanes a, TwoLanes b) noexcept { return {_mm_add_pd(a.v, b.v)}; }
inline TwoLanes operator-(TwoLanes a, TwoLanes b) noexcept { return {_mm_sub_pd(a.v, b.v)}; }
inline TwoLanes operator*(TwoLanes a, TwoLanes b) noexcept { return {_mm_mul_pd(a.v, b.v)}; }
inline TwoLanes operator-(TwoLanes a) noexcept { return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))}; }
inline TwoLanes& operator+=(TwoLanes& a, TwoLanes b) noexcept { return a = a + b; }
inline TwoLanes loadLanes(const double* p, TwoLanes) noexcept { return {_mm_loadu_pd(p)}; }
inline void storeLanes(double* p, TwoLanes v) noexcept { _mm_storeu_pd(p, v.v); }
#endif

#if BK_LOUDNESS_AVX2_PATH
// Only where the AVX2 path runs (VectorPath.h), from functions compiled for it.
struct FourLanes {
    __m256d v;
};
BK_LOUDNESS_AVX2_TARGET inline FourLanes operator+(FourLanes a, FourLanes b) noexcept { return {_mm256_add_pd(a.v, b.v)}; }
BK_LOUDNESS_AVX2_TARGET inline FourLanes operator-(FourLanes a, FourLanes b) noexcept { return {_mm256_sub_pd(a.v, b.v)}; }
BK_LOUDNESS_AVX2_TARGET inline FourLanes operator*(FourLanes a, FourLanes b) noexcept { return {_mm256_mul_pd(a.v, b.v)}; }
BK_LOUDNESS_AVX2_TARGET inline FourLanes operator-(FourLanes a) noexcept { return {_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))}; }
BK_LOUDNESS_AVX2_TARGET inline FourLanes& operator+=(FourLanes& a, FourLanes b) noexcept { return a = a + b; }
BK_LOUDNESS_AVX2_TARGET inline FourLanes loadLanes(const double* p, FourLanes) noexcept { return {_mm256_loadu_pd(p)}; }
BK_LOUDNESS_AVX2_TARGET inline void storeLanes(double* p, FourLanes v) noexcept { _mm256_storeu_pd(p, v.v); }
#endif

} // namespace bkloudness
