// Integrated loudness and loudness range against a plain implementation that keeps every value;
// the integrated loudness of the blocks raised by a gain, and the gain that gives a loudness.
#include "IntegratedLoudness.h"
#include "LoudnessRange.h"
#include "LoudnessUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using bkloudness::lufsToPower;
using bkloudness::powerToLufs;

double meanLufs(const std::vector<double>& powers)
{
    double sum = 0.0;
    for (double p : powers)
        sum += p;
    return powerToLufs(sum / static_cast<double>(powers.size()));
}

std::vector<double> above(const std::vector<double>& powers, double gateLufs)
{
    std::vector<double> kept;
    for (double p : powers)
        if (powerToLufs(p) > gateLufs)
            kept.push_back(p);
    return kept;
}

// BS.1770-4 gating, exactly as written.
double plainIntegrated(const std::vector<double>& blocks)
{
    const std::vector<double> absolute = above(blocks, -70.0);
    return meanLufs(above(absolute, meanLufs(absolute) - 10.0));
}

// EBU Tech 3342, exactly as written (nearest rank of the sorted gated values).
double plainRange(const std::vector<double>& values)
{
    const std::vector<double> absolute = above(values, -70.0);
    std::vector<double> gated;
    for (double p : above(absolute, meanLufs(absolute) - 20.0))
        gated.push_back(powerToLufs(p));
    std::sort(gated.begin(), gated.end());
    const double last = static_cast<double>(gated.size() - 1);
    return gated[static_cast<size_t>(std::llround(last * 0.95))] - gated[static_cast<size_t>(std::llround(last * 0.10))];
}

// Block loudness spread like a programme's: a few loud and quiet scenes, silence, noise.
std::vector<double> programmeLikePowers(uint32_t seed, size_t count)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> scene(-24.0, 6.0);
    std::normal_distribution<double> wobble(0.0, 2.5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> powers;
    double level = scene(random);
    for (size_t i = 0; i < count; ++i) {
        if (uniform(random) < 0.002)
            level = scene(random);
        const double lufs = uniform(random) < 0.05 ? -90.0 + 30.0 * uniform(random) : level + wobble(random);
        powers.push_back(lufsToPower(lufs));
    }
    return powers;
}

class HistogramAgainstPlainGating : public testing::TestWithParam<uint32_t> {};

TEST_P(HistogramAgainstPlainGating, IntegratedLoudnessWithinOneHundredthOfALu)
{
    const std::vector<double> blocks = programmeLikePowers(GetParam(), 36000);
    bkloudness::IntegratedLoudness integrated;
    integrated.prepare();
    for (double p : blocks)
        integrated.addBlock(p);
    const auto result = integrated.result();
    EXPECT_NEAR(result.lufs, plainIntegrated(blocks), 0.01);
    EXPECT_EQ(result.blocks, blocks.size());
}

TEST_P(HistogramAgainstPlainGating, LoudnessRangeWithinOneHundredthOfALu)
{
    const std::vector<double> values = programmeLikePowers(GetParam() + 1000, 36000);
    bkloudness::LoudnessRange range;
    range.prepare();
    for (double p : values)
        range.addShortTerm(p);
    EXPECT_NEAR(range.result().rangeLu, plainRange(values), 0.01);
}

std::vector<double> raised(const std::vector<double>& powers, double gainDb)
{
    std::vector<double> out;
    for (double p : powers)
        out.push_back(p * std::pow(10.0, gainDb / 10.0));
    return out;
}

// As the gain falls, blocks drop under the absolute gate and the relative gate moves: the raised
// blocks gated anew, not the source's loudness plus the gain.
TEST_P(HistogramAgainstPlainGating, LoudnessWithAGainAsTheRaisedBlocksGatedAnew)
{
    const std::vector<double> blocks = programmeLikePowers(GetParam(), 36000);
    bkloudness::IntegratedLoudness integrated;
    integrated.prepare();
    for (double p : blocks)
        integrated.addBlock(p);
    for (double gain : {-45.0, -38.2, -30.0, -21.7, -10.0, 0.0}) {
        EXPECT_NEAR(integrated.lufsWithGain(gain), plainIntegrated(raised(blocks, gain)), 0.01) << "gain " << gain;
    }
    // Raised, the blocks under the absolute gate (not kept) would pass it and lower the relative
    // gate a little: here 1 % of the blocks lie within 6 dB under it.
    EXPECT_NEAR(integrated.lufsWithGain(6.0), plainIntegrated(raised(blocks, 6.0)), 0.03);
}

TEST_P(HistogramAgainstPlainGating, GainReachingGivesTheLoudness)
{
    const std::vector<double> blocks = programmeLikePowers(GetParam(), 36000);
    bkloudness::IntegratedLoudness integrated;
    integrated.prepare();
    for (double p : blocks)
        integrated.addBlock(p);
    for (double lufs : {-60.0, -55.5, -50.0, -41.3, -23.0, -12.0, 0.0}) {
        double told = std::numeric_limits<double>::quiet_NaN();
        const double gain = integrated.gainReaching(lufs, &told);
        const double reached = integrated.lufsWithGain(gain);
        // What it says the gain reaches is what the gain reaches.
        EXPECT_EQ(told, reached) << "loudness " << lufs;
        // On the loudness, or just above a block's crossing of a gate that jumps over it.
        if (std::abs(reached - lufs) > 1e-6) {
            EXPECT_GT(reached, lufs) << "loudness " << lufs;
            EXPECT_LT(integrated.lufsWithGain(gain - 1e-5), lufs) << "loudness " << lufs;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HistogramAgainstPlainGating, testing::Values(1u, 2u, 3u, 4u));

TEST(IntegratedLoudness, NothingAboveTheAbsoluteGateGivesNoLoudness)
{
    bkloudness::IntegratedLoudness integrated;
    integrated.prepare();
    integrated.addBlock(0.0);
    integrated.addBlock(lufsToPower(-70.0));
    const auto result = integrated.result();
    EXPECT_TRUE(std::isinf(result.lufs));
    EXPECT_EQ(result.gatedBlocks, 0u);
    EXPECT_EQ(result.blocks, 2u);
}

TEST(IntegratedLoudness, BlocksLouderThanTheHistogramStillCountWithTheirPower)
{
    bkloudness::IntegratedLoudness integrated;
    integrated.prepare();
    integrated.addBlock(lufsToPower(40.0));
    integrated.addBlock(lufsToPower(45.0));
    EXPECT_NEAR(integrated.result().lufs, powerToLufs((lufsToPower(40.0) + lufsToPower(45.0)) / 2.0), 1e-9);
}

} // namespace
