/*
 * The AVX2 and FMA build of the level computation. It works out log10 on four lanes, tests whether
 * each level's float is certain, and computes y = log10(x + bias) × factor + offset in groups of
 * eight. certainSingleLevelsAvx2 stops at the first group with an uncertain level or an unusable
 * input and returns how many leading levels it wrote. The functions built for AVX2 and FMA may run
 * only where singleLevelsAvx2Runs reports both instruction sets.
 */
#include "SingleLevelAvx2.h"

#if LOUDNESS_BLOCKS_AVX2_PATH

#include "SingleLevel.h"

#include <immintrin.h>

#include <algorithm>
#include <limits>

// Applied per function, so only these functions use AVX2 and FMA instructions while the rest of
// the program keeps its baseline target.
#define SINGLE_LEVEL_AVX2_TARGET __attribute__((target("avx2,fma")))

namespace
{
// Eight inputs per iteration, processed as two quads of four doubles.
constexpr std::int32_t kGroup = 8;

// a + z b.
SINGLE_LEVEL_AVX2_TARGET inline __m256d plusTimes(double a, __m256d z, double b) noexcept
{
    return _mm256_fmadd_pd(z, _mm256_set1_pd(b), _mm256_set1_pd(a));
}

// log10Pair's method and constants on four lanes (see there for the error
// bound): the fused steps below are the ones whose two roundings the bound
// already allows for, now rounding once.
SINGLE_LEVEL_AVX2_TARGET inline __m256d log10Quad(__m256d t) noexcept
{
    using namespace Log10Method;

    const __m256i bits = _mm256_castpd_si256(t);
    // Example: t = 1.5 has exponent 0 and m = 1.5, which lies above sqrt(2), so m becomes 0.75 and
    // the exponent 1. That gives 2^1 × 0.75 = 1.5.
    __m256i exponent = _mm256_sub_epi64(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(1023));
    __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(kMantissa)),
                                                    _mm256_set1_epi64x(kExponentOfOne))); // [1, 2)
    const __m256d halve = _mm256_cmp_pd(m, _mm256_set1_pd(kSqrt2), _CMP_GT_OQ); // all ones (-1) where halved
    m = _mm256_blendv_pd(m, _mm256_mul_pd(m, _mm256_set1_pd(0.5)), halve);
    // Subtracting the all-ones mask (-1 as an integer) adds 1 where m was halved, keeping t = 2^k
    // m.
    exponent = _mm256_sub_epi64(exponent, _mm256_castpd_si256(halve));
    // The exponent plus the bits of 2^52 + 2^51, read as a double minus that offset, gives k
    // exactly.
    const __m256d k = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(exponent, _mm256_set1_epi64x(kIntegerBits))),
                                    _mm256_set1_pd(kIntegerOffset));

    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d s = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one));
    const __m256d z = _mm256_mul_pd(s, s);
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d z4 = _mm256_mul_pd(z2, z2);
    // The pairs of Estrin's scheme as in log10Pair.
    const __m256d low = _mm256_fmadd_pd(z2, plusTimes(1.0 / 7.0, z, 1.0 / 9.0), plusTimes(1.0 / 3.0, z, 1.0 / 5.0));
    const __m256d high =
        _mm256_fmadd_pd(z2, plusTimes(1.0 / 15.0, z, 1.0 / 17.0), plusTimes(1.0 / 11.0, z, 1.0 / 13.0));
    // Evaluates q = low + z^4 (high + z^4 / 19), as in log10Pair.
    const __m256d q = _mm256_fmadd_pd(z4, _mm256_fmadd_pd(z4, _mm256_set1_pd(1.0 / 19.0), high), low);
    const __m256d twiceS = _mm256_add_pd(s, s);
    const __m256d logM = _mm256_fmadd_pd(twiceS, _mm256_mul_pd(z, q), twiceS);
    // k ln 2 + log m is the natural logarithm of t; multiplying by 1 / ln 10 turns it into log10.
    return _mm256_mul_pd(_mm256_fmadd_pd(k, _mm256_set1_pd(kLn2), logM), _mm256_set1_pd(kInverseLn10));
}

// CertainFloats::add on four lanes: the masks of the inputs that are plain
// (positive, normal, finite) and of the levels whose float is certain.
struct CertainQuad
{
    __m256d plain;
    __m128 one;
};

SINGLE_LEVEL_AVX2_TARGET inline CertainQuad certainQuad(__m256d t, __m256d level, __m256d bound) noexcept
{
    // Ordered comparisons, so NaN fails both; zero, negative, subnormal and infinite inputs fail
    // one of them.
    const __m256d plain = _mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(std::numeric_limits<double>::min()), _CMP_GE_OQ),
                                        _mm256_cmp_pd(t, _mm256_set1_pd(std::numeric_limits<double>::max()), _CMP_LE_OQ));
    const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(level, bound));
    const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(level, bound));
    // cmpeq_ps is false for NaN, so a NaN level is never counted as certain.
    const __m128 one = _mm_and_ps(_mm_cmpeq_ps(low, high), _mm_cmpneq_ps(low, _mm_setzero_ps()));
    return {plain, one};
}

// The levels of four inputs and their certainty, as singleLevels forms them.
struct QuadLevels
{
    __m256d level;
    CertainQuad certain;
};

SINGLE_LEVEL_AVX2_TARGET inline QuadLevels quadLevels(__m256d x, __m256d bias, __m256d factor,
                                                      __m256d offset) noexcept
{
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d t = _mm256_add_pd(x, bias);
    const __m256d scaled = _mm256_mul_pd(log10Quad(t), factor);
    const __m256d level = _mm256_add_pd(scaled, offset);
    // Clearing the sign bit gives |scaled| + |level|. Example: scaled -30 and offset -0.691 give
    // level -30.691 and a bound of 60.691 × 2^-40.
    const __m256d bound = _mm256_mul_pd(_mm256_add_pd(_mm256_andnot_pd(signBit, scaled), _mm256_andnot_pd(signBit, level)),
                                        _mm256_set1_pd(kSingleLevelErrorBound));
    return {level, certainQuad(t, level, bound)};
}
} // namespace

bool singleLevelsAvx2Runs() noexcept
{
    // Evaluated once, on the first call; the language makes that initialization happen once even
    // with concurrent first callers.
    static const bool runs = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return runs;
}

SINGLE_LEVEL_AVX2_TARGET void log10QuadAvx2(const double* t, double* log10s) noexcept
{
    // Unaligned load and store of exactly four doubles at each pointer.
    _mm256_storeu_pd(log10s, log10Quad(_mm256_loadu_pd(t)));
}

SINGLE_LEVEL_AVX2_TARGET std::int32_t certainSingleLevelsAvx2(const double* x, double* y, std::int32_t count,
                                                              double bias, double factor, double offset) noexcept
{
    const __m256d biasLanes = _mm256_set1_pd(bias);
    const __m256d factorLanes = _mm256_set1_pd(factor);
    const __m256d offsetLanes = _mm256_set1_pd(offset);
    for (std::int32_t k = 0; k < count; k += kGroup)
    {
        // n is at least 1, since k < count. Example: count 11 gives a group at 0 with n 8 and one
        // at 8 with n 3, read as x[8], x[9] and then x[10] six times. The repeated lanes give the
        // same level as x[10], so they add no new refusal.
        const std::int32_t n = std::min(kGroup, count - k);
        // A short last group repeats its last input.
        double in[kGroup];
        const double* from = x + k;
        if (n < kGroup)
        {
            for (std::int32_t i = 0; i < kGroup; ++i)
                in[i] = x[k + std::min(i, n - 1)];
            from = in;
        }
        // Two independent quads, so that their long chains overlap.
        const QuadLevels first = quadLevels(_mm256_loadu_pd(from), biasLanes, factorLanes, offsetLanes);
        const QuadLevels second = quadLevels(_mm256_loadu_pd(from + 4), biasLanes, factorLanes, offsetLanes);
        const bool plain = _mm256_movemask_pd(_mm256_and_pd(first.certain.plain, second.certain.plain)) == 0xF;
        const bool one = _mm_movemask_ps(_mm_and_ps(first.certain.one, second.certain.one)) == 0xF;
        // Returns the start of the failing group: y[0] to y[k - 1] hold levels, and nothing of
        // this group has been written.
        if (!(plain && one))
            return k;
        // A full group is stored straight into y. A short one goes through out, so that nothing is
        // written past y[count - 1].
        if (n == kGroup)
        {
            _mm256_storeu_pd(y + k, first.level);
            _mm256_storeu_pd(y + k + 4, second.level);
        }
        else
        {
            double out[kGroup];
            _mm256_storeu_pd(out, first.level);
            _mm256_storeu_pd(out + 4, second.level);
            std::copy_n(out, n, y + k);
        }
    }
    // Reached when every group passed, and at once when count is 0 or below.
    return count;
}

#endif
