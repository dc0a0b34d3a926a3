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

// Both sections of the filters in the lanes of V, their coefficients and states held in registers
// for a stretch: the one recursion every path runs.
template <class V>
struct LaneCascades {
    V sb0, sb1, sb2, sa1, sa2, hb0, hb1, hb2, ha1, ha2;
    V s1, s2, h1, h2;
    V sum{};

    explicit LaneCascades(const Cascades& c) noexcept
        : sb0(loadLanes(c.coefficients[0], V{})), sb1(loadLanes(c.coefficients[1], V{})), sb2(loadLanes(c.coefficients[2], V{})),
          sa1(loadLanes(c.coefficients[3], V{})), sa2(loadLanes(c.coefficients[4], V{})), hb0(loadLanes(c.coefficients[5], V{})),
          hb1(loadLanes(c.coefficients[6], V{})), hb2(loadLanes(c.coefficients[7], V{})), ha1(loadLanes(c.coefficients[8], V{})),
          ha2(loadLanes(c.coefficients[9], V{})), s1(loadLanes(c.states[0], V{})), s2(loadLanes(c.states[1], V{})),
          h1(loadLanes(c.states[2], V{})), h2(loadLanes(c.states[3], V{}))
    {
    }

    void step(V x) noexcept
    {
        const V y = sb0 * x + s1;
        s1 = sb1 * x - sa1 * y + s2;
        s2 = sb2 * x - sa2 * y;
        const V z = hb0 * y + h1;
        h1 = hb1 * y - ha1 * z + h2;
        h2 = hb2 * y - ha2 * z;
        sum += z * z;
    }

    // The states back to c; sums[k] is lane k's sum of squared outputs.
    void store(Cascades& c, double* sums) const noexcept
    {
        storeLanes(c.states[0], s1);
        storeLanes(c.states[1], s2);
        storeLanes(c.states[2], h1);
        storeLanes(c.states[3], h2);
        storeLanes(sums, sum);
    }
};

// `frames` samples of each channel in the lanes of V (VectorLanes.h). sums[k] is channel k's sum
// of squared outputs; the states stay in c.
template <class V>
void runCascades(Cascades& c, const float* const* inputs, int frames, double* sums) noexcept
{
    LaneCascades<V> lanes(c);
    for (int i = 0; i < frames; ++i)
        lanes.step(samplesAt(inputs, i, V{}));
    lanes.store(c, sums);
}

// Two groups of channels in one pass, the first in the lanes of V, the second in those of W. Each
// sample's recursion waits on the one before it for most of its time, and the processor has room
// for more meanwhile: the second group's recursion runs in that time rather than in a pass of its
// own.
template <class V, class W>
void runCascadesBeside(Cascades& c, const float* const* inputs, Cascades& d, const float* const* others, int frames,
                       double* sums, double* otherSums) noexcept
{
    LaneCascades<V> lanes(c);
    LaneCascades<W> otherLanes(d);
    for (int i = 0; i < frames; ++i) {
        lanes.step(samplesAt(inputs, i, V{}));
        otherLanes.step(samplesAt(others, i, W{}));
    }
    lanes.store(c, sums);
    otherLanes.store(d, otherSums);
}

template <class V>
constexpr int laneCount = static_cast<int>(sizeof(V) / sizeof(double));

} // namespace

struct KWeightingFilter::Together {
    // The coefficients and states of filters[0 .. count - 1] in lanes 0 .. count - 1.
    static Cascades gather(KWeightingFilter* const* filters, int count) noexcept
    {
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
        return c;
    }

    // Each filter keeps the state its own processSumOfSquares would leave; sums[k] is what that
    // would return.
    static void finish(KWeightingFilter* const* filters, int count, const Cascades& c, const double* raw, double* sums) noexcept
    {
        for (int k = 0; k < count; ++k)
            sums[k] = filters[k]->finish(raw[k], c.states[0][k], c.states[1][k], c.states[2][k], c.states[3][k]);
    }

    // Runs the filters of the lanes of V side by side.
    template <class V>
    static void process(KWeightingFilter* const* filters, const float* const* inputs, int frames, double* sums) noexcept
    {
        Cascades c = gather(filters, laneCount<V>);
        double raw[4];
        runCascades<V>(c, inputs, frames, raw);
        finish(filters, laneCount<V>, c, raw, sums);
    }

    // The same for the lanes of V and, beside them in the same pass, those of W.
    template <class V, class W>
    static void process(KWeightingFilter* const* filters, const float* const* inputs, int frames, double* sums) noexcept
    {
        constexpr int first = laneCount<V>, second = laneCount<W>;
        Cascades c = gather(filters, first), d = gather(filters + first, second);
        double raw[4], otherRaw[4];
        runCascadesBeside<V, W>(c, inputs, d, inputs + first, frames, raw, otherRaw);
        finish(filters, first, c, raw, sums);
        finish(filters + first, second, d, otherRaw, sums + first);
    }

    // Up to six filters (at least one) in one pass on the baseline path: pairs in two-lane
    // vectors where the target has them.
    static void processUpToSix(KWeightingFilter* const* filters, const float* const* inputs, int count, int frames,
                               double* sums) noexcept
    {
#if defined(__SSE2__)
        switch (count) {
        case 1:
            process<double>(filters, inputs, frames, sums);
            return;
        case 2:
            process<TwoLanes>(filters, inputs, frames, sums);
            return;
        case 3:
            process<TwoLanes, double>(filters, inputs, frames, sums);
            return;
        default:
            // Two pairs beside each other; the rest in a pass of its own.
            process<TwoLanes, TwoLanes>(filters, inputs, frames, sums);
            if (count > 4)
                processUpToSix(filters + 4, inputs + 4, count - 4, frames, sums + 4);
            return;
        }
#else
        for (int k = 0; k < count; ++k)
            process<double>(filters + k, inputs + k, frames, sums + k);
#endif
    }

#if BK_LOUDNESS_AVX2_PATH
    // The same on the AVX2 path: four in one 256-bit vector, the rest beside them; fewer than four
    // as on the baseline path. Compiled for the AVX2 path with the recursions inlined into it.
    BK_LOUDNESS_AVX2_TARGET __attribute__((flatten)) static void processUpToSixAvx2(KWeightingFilter* const* filters,
                                                                                    const float* const* inputs, int count,
                                                                                    int frames, double* sums) noexcept
    {
        switch (count) {
        case 4:
            process<FourLanes>(filters, inputs, frames, sums);
            return;
        case 5:
            process<FourLanes, double>(filters, inputs, frames, sums);
            return;
        case 6:
            process<FourLanes, TwoLanes>(filters, inputs, frames, sums);
            return;
        default:
            processUpToSix(filters, inputs, count, frames, sums);
            return;
        }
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
    KWeightingFilter* const filters[2] = {&first, &second};
    const float* const inputs[2] = {firstInput, secondInput};
    processSumsOfSquares(filters, inputs, 2, frames, sums);
}

void KWeightingFilter::processFourSumOfSquares(KWeightingFilter* const filters[4], const float* const inputs[4], int frames,
                                               double sums[4]) noexcept
{
    processSumsOfSquares(filters, inputs, 4, frames, sums);
}

void KWeightingFilter::processSumsOfSquares(KWeightingFilter* const* filters, const float* const* inputs, int count, int frames,
                                            double* sums) noexcept
{
    for (int k = 0; k < count; k += 6) {
        const int group = count - k < 6 ? count - k : 6;
#if BK_LOUDNESS_AVX2_PATH
        if (vectorPath() == VectorPath::Avx2) {
            Together::processUpToSixAvx2(filters + k, inputs + k, group, frames, sums + k);
            continue;
        }
#endif
        Together::processUpToSix(filters + k, inputs + k, group, frames, sums + k);
    }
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
