// Every vector path of the analysis loops gives the plain loops' results bit for bit: the kernels
// against plain references, the paired forms against the single ones, and the whole analysis
// pass on every path against the baseline path.
#include "BKLoudnessProc.h"
#include "HalfSampleInterpolator.h"
#include "KWeightingFilter.h"
#include "PolyphaseKernel.h"
#include "SteadyTone.h"
#include "TestSignals.h"
#include "TruePeakMeter.h"
#include "VectorPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using bkloudness::KWeightingFilter;
using bkloudness::VectorPath;

// Sets a path for the scope (skipping the test where the processor lacks it) and restores the one
// in use before.
class PathScope {
public:
    explicit PathScope(VectorPath path) : previous_(bkloudness::vectorPath()), runs_(bkloudness::useVectorPath(path)) {}
    ~PathScope() { bkloudness::useVectorPath(previous_); }
    bool runs() const { return runs_; }

private:
    VectorPath previous_;
    bool runs_;
};

std::string pathName(VectorPath path)
{
    return path == VectorPath::Avx2 ? "Avx2" : "Sse2";
}

std::vector<float> noise(size_t n, uint32_t seed, float scale = 1.0f)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, scale);
    std::vector<float> x(n);
    for (float& v : x)
        v = gauss(random);
    return x;
}

class KernelsOnPath : public testing::TestWithParam<VectorPath> {
protected:
    void SetUp() override
    {
        if (!scope_.runs())
            GTEST_SKIP() << "the processor lacks " << pathName(GetParam());
    }
    PathScope scope_{GetParam()};
};

TEST_P(KernelsOnPath, HalfSamplePointsAreThePlainOnes)
{
    bkloudness::HalfSampleInterpolator interpolator;
    interpolator.prepare();
    const std::vector<float> x = noise(400, 1);
    for (int count : {1, 3, 4, 5, 8, 12, 13, 25, 33, 160}) {
        std::vector<float> out(static_cast<size_t>(count));
        interpolator.afterEach(x.data() + 20, count, out.data());
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(out[static_cast<size_t>(i)]), std::bit_cast<uint32_t>(interpolator.after(x.data() + 20 + i)))
                << "count " << count << ", value " << i;
    }
}

// interpolateLong's documented order: 16 partial sums, tap j in sum j % 16, then added in groups.
float plainLong(const bkloudness::PolyphaseKernel& kernel, const float* atK, int phase)
{
    if (phase == 0)
        return *atK;
    const float* c = kernel.row(phase);
    const float* x = atK - kernel.reachBefore();
    float s[16] = {};
    for (int j = 0; j < kernel.taps(); j += 16)
        for (int lane = 0; lane < 16; ++lane)
            s[lane] += c[j + lane] * x[j + lane];
    float lanes[4];
    for (int lane = 0; lane < 4; ++lane)
        lanes[lane] = (s[lane] + s[lane + 4]) + (s[lane + 8] + s[lane + 12]);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

TEST_P(KernelsOnPath, LongReconstructionIsThePlainSumInItsOrder)
{
    bkloudness::PolyphaseKernel kernel;
    kernel.prepare(2048, 64, 10.0);
    const std::vector<float> x = noise(2048 + 64, 2, 0.3f);
    const float* at = x.data() + kernel.reachBefore() + 8;
    for (int phase = 0; phase < 64; ++phase) {
        const float plain = plainLong(kernel, at, phase);
        ASSERT_EQ(std::bit_cast<uint32_t>(kernel.interpolateLong(at, phase)), std::bit_cast<uint32_t>(plain)) << "phase " << phase;
        // Paired with a neighbouring point (the climbs' pairs), in either place.
        float two[2];
        kernel.interpolateLongTwo(at, phase, at + 1, (phase + 7) % 64, two);
        EXPECT_EQ(std::bit_cast<uint32_t>(two[0]), std::bit_cast<uint32_t>(plain)) << "phase " << phase;
        EXPECT_EQ(std::bit_cast<uint32_t>(two[1]), std::bit_cast<uint32_t>(plainLong(kernel, at + 1, (phase + 7) % 64)))
            << "phase " << phase;
    }
}

TEST_P(KernelsOnPath, PairedShortReconstructionIsTheSingleOne)
{
    bkloudness::PolyphaseKernel kernel;
    kernel.prepare(48, 64, 7.5);
    const std::vector<float> x = noise(200, 3);
    const float* at = x.data() + 60;
    for (int phase = 0; phase < 64; ++phase) {
        float two[2];
        kernel.interpolateTwo(at, phase, at - 1, 63 - phase, two);
        EXPECT_EQ(std::bit_cast<uint32_t>(two[0]), std::bit_cast<uint32_t>(kernel.interpolate(at, phase))) << "phase " << phase;
        EXPECT_EQ(std::bit_cast<uint32_t>(two[1]), std::bit_cast<uint32_t>(kernel.interpolate(at - 1, 63 - phase))) << "phase " << phase;
    }
}

bool sameFit(const bkloudness::ToneFit& a, const bkloudness::ToneFit& b)
{
    return a.steady == b.steady && std::bit_cast<uint64_t>(a.cosine) == std::bit_cast<uint64_t>(b.cosine)
           && std::bit_cast<uint64_t>(a.peakSquared) == std::bit_cast<uint64_t>(b.peakSquared)
           && std::bit_cast<uint64_t>(a.highShare) == std::bit_cast<uint64_t>(b.highShare)
           && std::bit_cast<uint64_t>(a.energy) == std::bit_cast<uint64_t>(b.energy);
}

// Blocks fitted side by side, two or four at once: a steady tone beside noise, silence beside a
// tone near the Nyquist frequency, noise beside noise, in every order.
TEST_P(KernelsOnPath, ToneFitsSideBySideAreTheSingleFits)
{
    std::vector<float> tone(200), nearNyquist(200);
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<float>(0.7 * std::sin(0.3 * static_cast<double>(i) + 0.2));
        nearNyquist[i] = static_cast<float>(0.9 * std::sin(3.05 * static_cast<double>(i)));
    }
    const std::vector<float> silence(200, 0.0f), loud = noise(200, 4), quiet = noise(200, 5, 1e-3f);
    const std::vector<const std::vector<float>*> blocks = {&tone, &nearNyquist, &silence, &loud, &quiet};
    for (const auto* first : blocks) {
        for (const auto* second : blocks) {
            for (int count : {31, 32}) {
                bkloudness::ToneFit two[2];
                bkloudness::fitTones(first->data() + 40, second->data() + 100, count, two);
                EXPECT_TRUE(sameFit(two[0], bkloudness::fitTone(first->data() + 40, count)));
                EXPECT_TRUE(sameFit(two[1], bkloudness::fitTone(second->data() + 100, count)));
            }
        }
    }
    for (size_t rotation = 0; rotation < blocks.size(); ++rotation) {
        const float* four[4];
        for (size_t b = 0; b < 4; ++b)
            four[b] = blocks[(rotation + b) % blocks.size()]->data() + 33 + 10 * b;
        bkloudness::ToneFit fits[4];
        bkloudness::fitFourTones(four, 32, fits);
        for (size_t b = 0; b < 4; ++b)
            EXPECT_TRUE(sameFit(fits[b], bkloudness::fitTone(four[b], 32))) << "rotation " << rotation << ", block " << b;
    }
    bkloudness::ToneFit two[2];
    bkloudness::fitTones(tone.data() + 40, loud.data() + 40, 32, two);
    EXPECT_TRUE(two[0].steady);
    EXPECT_FALSE(two[1].steady);
}

// Four channels K-weighted at once (each with its own rate's coefficients) give each exactly what
// it gets alone, stretch after stretch; a NaN in one starts that one afresh and leaves the others.
TEST_P(KernelsOnPath, FourKWeightedChannelsGiveEachExactlyItsOwnResult)
{
    const int rates[4] = {48000, 44100, 96000, 48000};
    std::vector<std::vector<float>> inputs;
    for (uint32_t k = 0; k < 4; ++k)
        inputs.push_back(noise(20000, 10 + k, 0.1f + 0.2f * static_cast<float>(k)));
    inputs[2][5003] = std::numeric_limits<float>::quiet_NaN();
    bkloudness::KWeightingFilter together[4], alone[4];
    for (int k = 0; k < 4; ++k) {
        together[k].prepare(rates[k]);
        alone[k].prepare(rates[k]);
    }
    KWeightingFilter* four[4] = {&together[0], &together[1], &together[2], &together[3]};
    int at = 0;
    for (const int length : {1, 160, 4842, 147, 9600}) {
        const float* stretch[4];
        for (size_t k = 0; k < 4; ++k)
            stretch[k] = inputs[k].data() + at;
        double sums[4];
        KWeightingFilter::processFourSumOfSquares(four, stretch, length, sums);
        for (int k = 0; k < 4; ++k) {
            const double own = alone[k].processSumOfSquares(stretch[k], length);
            EXPECT_EQ(std::bit_cast<uint64_t>(sums[k]), std::bit_cast<uint64_t>(own)) << "channel " << k << " at " << at;
        }
        at += length;
    }
}

// Any number of channels K-weighted in one pass (up to six in one loop: groups of lanes side by
// side, and past six another pass) gives each exactly what it gets alone, stretch after stretch,
// whatever lanes it lands in; a NaN in one starts that one afresh and leaves the others.
TEST_P(KernelsOnPath, KWeightedChannelsInOnePassGiveEachExactlyItsOwnResult)
{
    constexpr int most = 8;
    const int rates[most] = {48000, 44100, 96000, 48000, 88200, 48000, 192000, 44100};
    std::vector<std::vector<float>> inputs;
    for (uint32_t k = 0; k < most; ++k)
        inputs.push_back(noise(15000, 40 + k, 0.1f + 0.1f * static_cast<float>(k)));
    for (int count = 1; count <= most; ++count) {
        // The NaN in the last channel: the one that runs beside the others' vector.
        std::vector<std::vector<float>> signals(inputs.begin(), inputs.begin() + count);
        signals[static_cast<size_t>(count - 1)][4999] = std::numeric_limits<float>::quiet_NaN();
        bkloudness::KWeightingFilter together[most], alone[most];
        KWeightingFilter* filters[most];
        for (int k = 0; k < count; ++k) {
            together[k].prepare(rates[k]);
            alone[k].prepare(rates[k]);
            filters[k] = &together[k];
        }
        int at = 0;
        for (const int length : {1, 160, 4842, 147, 9600}) {
            const float* stretch[most];
            for (int k = 0; k < count; ++k)
                stretch[k] = signals[static_cast<size_t>(k)].data() + at;
            double sums[most];
            KWeightingFilter::processSumsOfSquares(filters, stretch, count, length, sums);
            for (int k = 0; k < count; ++k) {
                const double own = alone[k].processSumOfSquares(stretch[k], length);
                EXPECT_EQ(std::bit_cast<uint64_t>(sums[k]), std::bit_cast<uint64_t>(own))
                    << count << " channels: channel " << k << " at " << at;
            }
            at += length;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelsOnPath, testing::Values(VectorPath::Sse2, VectorPath::Avx2),
                         [](const testing::TestParamInfo<VectorPath>& info) { return pathName(info.param); });

// The whole analysis pass, both passes' outputs and every result, on content that exercises every
// stage of the true-peak meter (candidate lobes, refinements, steady tones, near-Nyquist blocks):
// the same on every path as on the baseline path.
struct PassRecord {
    std::vector<float> output;
    LoudnessResults analysis{};
    LoudnessResults correction{};
    LoudnessSummary summary{};
};

int32_t keep(void* context, const float* const* channels, int32_t frames)
{
    auto* output = static_cast<std::vector<float>*>(context);
    output->insert(output->end(), channels[0], channels[0] + frames);
    output->insert(output->end(), channels[1], channels[1] + frames);
    return 0;
}

PassRecord runBothPasses(const bktest::Programme& programme)
{
    PassRecord record;
    BKLoudnessProc* processor = CreateBKLoudnessProc();
    const LoudnessProcFormat format{static_cast<float>(programme.rate()), 2};
    LoudnessProcSettings settings{};
    settings.targetLoudnessLufs = -9.0f;
    settings.truePeakThresholdDbtp = -1.0f;
    settings.maxBoostDb = 100.0f;
    settings.maxReductionDb = -100.0f;
    EXPECT_EQ(processor->Configure(&format, &settings), BKLoudnessProcResult::Ok);
    for (int32_t mode : {1, 2}) {
        processor->Begin(mode, keep, &record.output);
        for (int64_t at = 0; at < programme.frames(); at += 4801) {
            const auto n = static_cast<int32_t>(std::min<int64_t>(4801, programme.frames() - at));
            const float* channels[2] = {programme.channels()[0].data() + at, programme.channels()[1].data() + at};
            processor->Process(channels, n, nullptr);
        }
        processor->GetResults(mode, mode == 1 ? &record.analysis : &record.correction);
    }
    processor->GetSummary(&record.summary);
    DestroyBKLoudnessProc(processor);
    return record;
}

TEST(VectorPaths, GiveTheBaselineResultsBitForBit)
{
    bktest::Programme programme(48000, 2);
    programme.pinkNoise(1.5, -12.0, 7).sine(21000.0, 0.5, -1.0).sine(1000.0, 0.6, -0.5);
    // Hard-clipped stretch: content up to the Nyquist frequency.
    bktest::Programme clipped(48000, 2);
    clipped.pinkNoise(0.8, 0.0, 8);
    for (size_t c = 0; c < 2; ++c) {
        for (float v : clipped.channels()[c])
            programme.channels()[c].push_back(std::clamp(v, -0.5f, 0.5f));
    }
    PassRecord baseline;
    {
        const PathScope sse2(VectorPath::Sse2);
        ASSERT_TRUE(sse2.runs());
        baseline = runBothPasses(programme);
    }
    const PathScope avx2(VectorPath::Avx2);
    if (!avx2.runs())
        GTEST_SKIP() << "the processor has only the baseline path";
    const PassRecord wide = runBothPasses(programme);
    ASSERT_EQ(wide.output.size(), baseline.output.size());
    EXPECT_EQ(std::memcmp(wide.output.data(), baseline.output.data(), sizeof(float) * wide.output.size()), 0);
    EXPECT_EQ(std::memcmp(&wide.analysis, &baseline.analysis, sizeof(LoudnessResults)), 0);
    EXPECT_EQ(std::memcmp(&wide.correction, &baseline.correction, sizeof(LoudnessResults)), 0);
    EXPECT_EQ(std::memcmp(&wide.summary, &baseline.summary, sizeof(LoudnessSummary)), 0);
}

} // namespace
