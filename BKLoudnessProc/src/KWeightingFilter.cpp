#include "KWeightingFilter.h"

#include "VectorPath.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if BK_LOUDNESS_AVX2_PATH
#include <immintrin.h>
#endif

namespace bkloudness {

namespace {

// ITU-R BS.1770-4, Table 1: stage 1 (shelving) at 48 kHz.
constexpr BiquadCoefficients standardShelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                           0.73248077421585};
// ITU-R BS.1770-4, Table 2: stage 2 (high-pass) at 48 kHz.
constexpr BiquadCoefficients standardHighPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
constexpr double standardRateHz = 48000.0;

// The section as designed at fromRateHz, moved to toRateHz: with z = (k + s) / (k - s), k = 2 fs,
// the digital section becomes the analog section N(s) / D(s), which the bilinear transform at the
// new rate turns back into a digital one.
BiquadCoefficients resample(const BiquadCoefficients& c, double fromRateHz, double toRateHz) noexcept
{
    const double k = 2.0 * fromRateHz;
    // N(s) = n2 s^2 + n1 s + n0 and D(s) = d2 s^2 + d1 s + d0 (up to a common factor).
    const double n2 = c.b0 - c.b1 + c.b2, n1 = 2.0 * k * (c.b0 - c.b2), n0 = k * k * (c.b0 + c.b1 + c.b2);
    const double d2 = 1.0 - c.a1 + c.a2, d1 = 2.0 * k * (1.0 - c.a2), d0 = k * k * (1.0 + c.a1 + c.a2);
    const double q = 2.0 * toRateHz;
    const double qq = q * q;
    const double norm = d2 * qq + d1 * q + d0;
    BiquadCoefficients r;
    r.b0 = (n2 * qq + n1 * q + n0) / norm;
    r.b1 = 2.0 * (n0 - n2 * qq) / norm;
    r.b2 = (n2 * qq - n1 * q + n0) / norm;
    r.a1 = 2.0 * (d0 - d2 * qq) / norm;
    r.a2 = (d2 * qq - d1 * q + d0) / norm;
    return r;
}

} // namespace

BiquadCoefficients KWeightingFilter::designShelf(double sampleRateHz) noexcept
{
    return sampleRateHz == standardRateHz ? standardShelf : resample(standardShelf, standardRateHz, sampleRateHz);
}

BiquadCoefficients KWeightingFilter::designHighPass(double sampleRateHz) noexcept
{
    return sampleRateHz == standardRateHz ? standardHighPass : resample(standardHighPass, standardRateHz, sampleRateHz);
}

void KWeightingFilter::prepare(double sampleRateHz) noexcept
{
    shelf_ = designShelf(sampleRateHz);
    highPass_ = designHighPass(sampleRateHz);
    reset();
}

void KWeightingFilter::reset() noexcept
{
    shelfState1_ = shelfState2_ = 0.0;
    highPassState1_ = highPassState2_ = 0.0;
}

double KWeightingFilter::processSumOfSquares(const float* input, int frames) noexcept
{
    const BiquadCoefficients s = shelf_;
    const BiquadCoefficients h = highPass_;
    double s1 = shelfState1_, s2 = shelfState2_;
    double h1 = highPassState1_, h2 = highPassState2_;
    double sum = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double x = input[i];
        const double y = s.b0 * x + s1;
        s1 = s.b1 * x - s.a1 * y + s2;
        s2 = s.b2 * x - s.a2 * y;
        const double z = h.b0 * y + h1;
        h1 = h.b1 * y - h.a1 * z + h2;
        h2 = h.b2 * y - h.a2 * z;
        sum += z * z;
    }
    return finish(sum, s1, s2, h1, h2);
}

void KWeightingFilter::processPairSumOfSquares(KWeightingFilter& first, const float* firstInput, KWeightingFilter& second,
                                               const float* secondInput, int frames, double sums[2]) noexcept
{
#if defined(__SSE2__)
    // SSE2 is part of every x86-64 target. Lane 0 is the first channel, lane 1 the second; every
    // operation is processSumOfSquares's, in its order.
    auto pair = [](double a, double b) { return _mm_set_pd(b, a); };
    const BiquadCoefficients& fs = first.shelf_;
    const BiquadCoefficients& ss = second.shelf_;
    const BiquadCoefficients& fh = first.highPass_;
    const BiquadCoefficients& sh = second.highPass_;
    const __m128d sb0 = pair(fs.b0, ss.b0), sb1 = pair(fs.b1, ss.b1), sb2 = pair(fs.b2, ss.b2);
    const __m128d sa1 = pair(fs.a1, ss.a1), sa2 = pair(fs.a2, ss.a2);
    const __m128d hb0 = pair(fh.b0, sh.b0), hb1 = pair(fh.b1, sh.b1), hb2 = pair(fh.b2, sh.b2);
    const __m128d ha1 = pair(fh.a1, sh.a1), ha2 = pair(fh.a2, sh.a2);
    __m128d s1 = pair(first.shelfState1_, second.shelfState1_), s2 = pair(first.shelfState2_, second.shelfState2_);
    __m128d h1 = pair(first.highPassState1_, second.highPassState1_);
    __m128d h2 = pair(first.highPassState2_, second.highPassState2_);
    __m128d sum = _mm_setzero_pd();
    for (int i = 0; i < frames; ++i) {
        const __m128d x = pair(firstInput[i], secondInput[i]);
        const __m128d y = _mm_add_pd(_mm_mul_pd(sb0, x), s1);
        s1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(sb1, x), _mm_mul_pd(sa1, y)), s2);
        s2 = _mm_sub_pd(_mm_mul_pd(sb2, x), _mm_mul_pd(sa2, y));
        const __m128d z = _mm_add_pd(_mm_mul_pd(hb0, y), h1);
        h1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(hb1, y), _mm_mul_pd(ha1, z)), h2);
        h2 = _mm_sub_pd(_mm_mul_pd(hb2, y), _mm_mul_pd(ha2, z));
        sum = _mm_add_pd(sum, _mm_mul_pd(z, z));
    }
    double lanes[5][2];
    _mm_storeu_pd(lanes[0], sum);
    _mm_storeu_pd(lanes[1], s1);
    _mm_storeu_pd(lanes[2], s2);
    _mm_storeu_pd(lanes[3], h1);
    _mm_storeu_pd(lanes[4], h2);
    sums[0] = first.finish(lanes[0][0], lanes[1][0], lanes[2][0], lanes[3][0], lanes[4][0]);
    sums[1] = second.finish(lanes[0][1], lanes[1][1], lanes[2][1], lanes[3][1], lanes[4][1]);
#else
    sums[0] = first.processSumOfSquares(firstInput, frames);
    sums[1] = second.processSumOfSquares(secondInput, frames);
#endif
}

#if BK_LOUDNESS_AVX2_PATH
namespace {

// The four filters' recursions in 256-bit lanes, each lane processSumOfSquares's operations in its
// order. state[0..3] are the shelf's and the high-pass's two states per filter, sums[k] the sums.
struct FourFilters {
    BiquadCoefficients shelf[4];
    BiquadCoefficients highPass[4];
    double state[4][4];
};

// One coefficient of the four filters' sections, filter k in lane k.
BK_LOUDNESS_AVX2_TARGET __m256d coefficient(const BiquadCoefficients* c, double BiquadCoefficients::*member) noexcept
{
    return _mm256_set_pd(c[3].*member, c[2].*member, c[1].*member, c[0].*member);
}

BK_LOUDNESS_AVX2_TARGET void runFour(FourFilters& f, const float* const inputs[4], int frames, double sums[4]) noexcept
{
    const __m256d sb0 = coefficient(f.shelf, &BiquadCoefficients::b0), sb1 = coefficient(f.shelf, &BiquadCoefficients::b1);
    const __m256d sb2 = coefficient(f.shelf, &BiquadCoefficients::b2), sa1 = coefficient(f.shelf, &BiquadCoefficients::a1);
    const __m256d sa2 = coefficient(f.shelf, &BiquadCoefficients::a2);
    const __m256d hb0 = coefficient(f.highPass, &BiquadCoefficients::b0), hb1 = coefficient(f.highPass, &BiquadCoefficients::b1);
    const __m256d hb2 = coefficient(f.highPass, &BiquadCoefficients::b2), ha1 = coefficient(f.highPass, &BiquadCoefficients::a1);
    const __m256d ha2 = coefficient(f.highPass, &BiquadCoefficients::a2);
    __m256d s1 = _mm256_loadu_pd(f.state[0]), s2 = _mm256_loadu_pd(f.state[1]);
    __m256d h1 = _mm256_loadu_pd(f.state[2]), h2 = _mm256_loadu_pd(f.state[3]);
    __m256d sum = _mm256_setzero_pd();
    for (int i = 0; i < frames; ++i) {
        const __m256d x = _mm256_cvtps_pd(_mm_set_ps(inputs[3][i], inputs[2][i], inputs[1][i], inputs[0][i]));
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(sb0, x), s1);
        s1 = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(sb1, x), _mm256_mul_pd(sa1, y)), s2);
        s2 = _mm256_sub_pd(_mm256_mul_pd(sb2, x), _mm256_mul_pd(sa2, y));
        const __m256d z = _mm256_add_pd(_mm256_mul_pd(hb0, y), h1);
        h1 = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(hb1, y), _mm256_mul_pd(ha1, z)), h2);
        h2 = _mm256_sub_pd(_mm256_mul_pd(hb2, y), _mm256_mul_pd(ha2, z));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(z, z));
    }
    _mm256_storeu_pd(f.state[0], s1);
    _mm256_storeu_pd(f.state[1], s2);
    _mm256_storeu_pd(f.state[2], h1);
    _mm256_storeu_pd(f.state[3], h2);
    _mm256_storeu_pd(sums, sum);
}

} // namespace
#endif

void KWeightingFilter::processFourSumOfSquares(KWeightingFilter* const filters[4], const float* const inputs[4], int frames,
                                               double sums[4]) noexcept
{
#if BK_LOUDNESS_AVX2_PATH
    if (vectorPath() == VectorPath::Avx2) {
        FourFilters four;
        for (int k = 0; k < 4; ++k) {
            const KWeightingFilter& filter = *filters[k];
            four.shelf[k] = filter.shelf_;
            four.highPass[k] = filter.highPass_;
            four.state[0][k] = filter.shelfState1_;
            four.state[1][k] = filter.shelfState2_;
            four.state[2][k] = filter.highPassState1_;
            four.state[3][k] = filter.highPassState2_;
        }
        double raw[4];
        runFour(four, inputs, frames, raw);
        for (int k = 0; k < 4; ++k)
            sums[k] = filters[k]->finish(raw[k], four.state[0][k], four.state[1][k], four.state[2][k], four.state[3][k]);
        return;
    }
#endif
    processPairSumOfSquares(*filters[0], inputs[0], *filters[1], inputs[1], frames, sums);
    processPairSumOfSquares(*filters[2], inputs[2], *filters[3], inputs[3], frames, sums + 2);
}

double KWeightingFilter::finish(double sum, double s1, double s2, double h1, double h2) noexcept
{
    if (!std::isfinite(sum)) {
        // A NaN or infinite sample would stay in the recursion for the rest of the programme;
        // the stretch counts as silent and the filter starts afresh.
        reset();
        return 0.0;
    }
    shelfState1_ = s1;
    shelfState2_ = s2;
    highPassState1_ = h1;
    highPassState2_ = h2;
    return sum;
}

} // namespace bkloudness
