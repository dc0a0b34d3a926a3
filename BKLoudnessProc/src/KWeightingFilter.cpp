#include "KWeightingFilter.h"

#include "VectorLanes.h"

#include <cmath>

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

namespace {

// The coefficients and states of up to four filters, filter k in lane k of every row.
struct Cascades {
    double coefficients[10][4] = {};   // the shelf's b0 b1 b2 a1 a2, then the high-pass's
    double states[4][4] = {};          // the shelf's two states, then the high-pass's
};

// Sample i of every channel, channel k in lane k.
inline double samplesAt(const float* const* inputs, int i, double) noexcept
{
    return static_cast<double>(inputs[0][i]);
}

#if defined(__SSE2__)
inline TwoLanes samplesAt(const float* const* inputs, int i, TwoLanes) noexcept
{
    return {_mm_set_pd(static_cast<double>(inputs[1][i]), static_cast<double>(inputs[0][i]))};
}
#endif

#if BK_LOUDNESS_AVX2_PATH
BK_LOUDNESS_AVX2_TARGET inline FourLanes samplesAt(const float* const* inputs, int i, FourLanes) noexcept
{
    return {_mm256_cvtps_pd(_mm_set_ps(inputs[3][i], inputs[2][i], inputs[1][i], inputs[0][i]))};
}
#endif

// Both sections over `frames` samples of each channel in the lanes of V (VectorLanes.h): the one
// recursion every path runs. sums[k] is channel k's sum of squared outputs; the states stay in c.
template <class V>
void runCascades(Cascades& c, const float* const* inputs, int frames, double* sums) noexcept
{
    const V lanes{};
    const V sb0 = loadLanes(c.coefficients[0], lanes), sb1 = loadLanes(c.coefficients[1], lanes);
    const V sb2 = loadLanes(c.coefficients[2], lanes), sa1 = loadLanes(c.coefficients[3], lanes);
    const V sa2 = loadLanes(c.coefficients[4], lanes), hb0 = loadLanes(c.coefficients[5], lanes);
    const V hb1 = loadLanes(c.coefficients[6], lanes), hb2 = loadLanes(c.coefficients[7], lanes);
    const V ha1 = loadLanes(c.coefficients[8], lanes), ha2 = loadLanes(c.coefficients[9], lanes);
    V s1 = loadLanes(c.states[0], lanes), s2 = loadLanes(c.states[1], lanes);
    V h1 = loadLanes(c.states[2], lanes), h2 = loadLanes(c.states[3], lanes);
    V sum{};
    for (int i = 0; i < frames; ++i) {
        const V x = samplesAt(inputs, i, lanes);
        const V y = sb0 * x + s1;
        s1 = sb1 * x - sa1 * y + s2;
        s2 = sb2 * x - sa2 * y;
        const V z = hb0 * y + h1;
        h1 = hb1 * y - ha1 * z + h2;
        h2 = hb2 * y - ha2 * z;
        sum += z * z;
    }
    storeLanes(c.states[0], s1);
    storeLanes(c.states[1], s2);
    storeLanes(c.states[2], h1);
    storeLanes(c.states[3], h2);
    storeLanes(sums, sum);
}

} // namespace

struct KWeightingFilter::Together {
    // Runs count filters (the lanes of V) side by side; sums[k] is what filters[k]'s own
    // processSumOfSquares would return, and each keeps the state that would leave it.
    template <class V>
    static void process(KWeightingFilter* const* filters, const float* const* inputs, int frames, double* sums) noexcept
    {
        constexpr int count = static_cast<int>(sizeof(V) / sizeof(double));
        Cascades c;
        for (int k = 0; k < count; ++k) {
            const KWeightingFilter& f = *filters[k];
            const BiquadCoefficients* sections[2] = {&f.shelf_, &f.highPass_};
            for (int section = 0; section < 2; ++section) {
                const BiquadCoefficients& b = *sections[section];
                const double values[5] = {b.b0, b.b1, b.b2, b.a1, b.a2};
                for (int j = 0; j < 5; ++j)
                    c.coefficients[5 * section + j][k] = values[j];
            }
            c.states[0][k] = f.shelfState1_;
            c.states[1][k] = f.shelfState2_;
            c.states[2][k] = f.highPassState1_;
            c.states[3][k] = f.highPassState2_;
        }
        double raw[4];
        runCascades<V>(c, inputs, frames, raw);
        for (int k = 0; k < count; ++k)
            sums[k] = filters[k]->finish(raw[k], c.states[0][k], c.states[1][k], c.states[2][k], c.states[3][k]);
    }

#if BK_LOUDNESS_AVX2_PATH
    // The four-lane form, compiled for the AVX2 path with the recursion inlined into it.
    BK_LOUDNESS_AVX2_TARGET __attribute__((flatten)) static void processFour(KWeightingFilter* const* filters, const float* const* inputs,
                                                                             int frames, double* sums) noexcept
    {
        process<FourLanes>(filters, inputs, frames, sums);
    }
#endif
};

double KWeightingFilter::processSumOfSquares(const float* input, int frames) noexcept
{
    KWeightingFilter* const self[1] = {this};
    double sum = 0.0;
    Together::process<double>(self, &input, frames, &sum);
    return sum;
}

void KWeightingFilter::processPairSumOfSquares(KWeightingFilter& first, const float* firstInput, KWeightingFilter& second,
                                               const float* secondInput, int frames, double sums[2]) noexcept
{
#if defined(__SSE2__)
    KWeightingFilter* const filters[2] = {&first, &second};
    const float* const inputs[2] = {firstInput, secondInput};
    Together::process<TwoLanes>(filters, inputs, frames, sums);
#else
    sums[0] = first.processSumOfSquares(firstInput, frames);
    sums[1] = second.processSumOfSquares(secondInput, frames);
#endif
}

void KWeightingFilter::processFourSumOfSquares(KWeightingFilter* const filters[4], const float* const inputs[4], int frames,
                                               double sums[4]) noexcept
{
#if BK_LOUDNESS_AVX2_PATH
    if (vectorPath() == VectorPath::Avx2) {
        Together::processFour(filters, inputs, frames, sums);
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
