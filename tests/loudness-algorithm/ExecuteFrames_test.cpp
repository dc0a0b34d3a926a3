// Each block's ExecuteFrames against its Execute: two blocks set up alike,
// one run execution by execution, the other over runs of executions of odd
// sizes, on the same inputs. Every output of every execution must match to
// the bit, and so must what both do afterwards, execution by execution (the
// state they leave). The settings are those the loudness graph's modes do
// not use; the graph's own are covered by the fast step's test.

#include "AbsoluteValueBlock.h"
#include "BlockTestRig.h"
#include "BlockVectorPathScope.h"
#include "DecibelBlock.h"
#include "DecimatorBlock.h"
#include "DecimatorLowPassTaps.h"
#include "GainMatrixBlock.h"
#include "KWeightingBlock.h"
#include "MappingBlock.h"
#include "MinMaxBlock.h"
#include "TestValues.h"
#include "TruePeakInterpolatorBlock.h"
#include "WindowIntegratorBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace
{
// Inputs per channel and execution.
using Signal = std::vector<std::vector<double>>;

// Sizes of the runs handed to ExecuteFrames, cycled through; the last is
// longer than the stretch a block lines up at a time.
constexpr int kRunSizes[] = {1, 5, 64, 100, 3, 17, 1, 200, 600};

// Channel c of the test signal over executions: seeded noise with a stretch
// of +0.0 (channel 0), of -0.0 and denormals (1), +0.0 throughout (2), noise
// (3), an impulse and then +0.0 (4), a value held for a while (5 and beyond).
Signal testSignal(int channels, int executions, bool magnitudes = false)
{
    std::mt19937 random(20);
    std::normal_distribution<double> noise(0.0, 0.3);
    Signal signal(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(executions), 0.0));
    for (int c = 0; c < channels; ++c)
    {
        std::vector<double>& x = signal[static_cast<std::size_t>(c)];
        for (int k = 0; k < executions; ++k)
        {
            const bool quiet = k >= executions / 4 && k < executions / 2;
            switch (c)
            {
            case 0:
                x[static_cast<std::size_t>(k)] = quiet ? 0.0 : noise(random);
                break;
            case 1:
                x[static_cast<std::size_t>(k)] = quiet ? (k % 3 == 0 ? std::numeric_limits<double>::denorm_min() : -0.0)
                                                       : noise(random);
                break;
            case 2:
                break;
            case 3:
                x[static_cast<std::size_t>(k)] = noise(random);
                break;
            case 4:
                x[static_cast<std::size_t>(k)] = k == 10 ? 0.9 : 0.0;
                break;
            default:
                x[static_cast<std::size_t>(k)] = quiet ? 0.25 : noise(random);
                break;
            }
            if (magnitudes)
                x[static_cast<std::size_t>(k)] = std::fabs(x[static_cast<std::size_t>(k)]);
        }
    }
    return signal;
}

// The test signal with a NaN in one channel and infinities in another, each
// in one lane of a vector path's group of outputs, not at its edge.
Signal withNaNAndInfinity(Signal signal)
{
    signal[3][123] = std::numeric_limits<double>::quiet_NaN();
    signal[5][457] = std::numeric_limits<double>::infinity();
    signal[5][611] = -std::numeric_limits<double>::infinity();
    return signal;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class Block>
using Configure = std::function<void(Block&)>;
// Runs executions executions of the block over inputs, the outputs of each to outputs.
template <class Block>
using RunFrames = std::function<void(Block&, const double* const*, double* const*, std::int32_t)>;

template <class Block>
void runFramesOf(Block& block, const double* const* inputs, double* const* outputs, std::int32_t executions)
{
    block.ExecuteFrames(inputs, outputs, executions);
}

// Runs ExecuteFrames as the segment step does over silence: the block is
// told which of its channels have only +0.0 inputs in the run, and the
// outputs it reports as passed over are read as +0.0.
template <class Block>
RunFrames<Block> overSilence(std::int32_t channels)
{
    return [channels](Block& block, const double* const* inputs, double* const* outputs, std::int32_t executions) {
        SilentChannels silent = 0;
        for (std::int32_t c = 0; c < channels; ++c)
        {
            if (allPositiveZero(inputs[c], executions))
                silent |= SilentChannels{1} << c;
        }
        if constexpr (std::is_void_v<decltype(block.ExecuteFrames(inputs, outputs, executions, silent))>)
        {
            block.ExecuteFrames(inputs, outputs, executions, silent);
        }
        else
        {
            const SilentChannels skipped = block.ExecuteFrames(inputs, outputs, executions, silent);
            EXPECT_EQ(skipped & ~silent, 0U) << "only channels told silent are passed over";
            for (std::int32_t c = 0; c < channels; ++c)
            {
                if (isSilent(skipped, c))
                    std::fill_n(outputs[c], executions, 0.0);
            }
        }
    };
}

// The comparison itself. perExecution: ExecuteFrames hands out every
// execution's outputs (the window integrator keeps only the last).
template <class Block>
void expectFramesLikeExecute(std::int32_t inputs, std::int32_t outputs, double rateHz,
                             const Configure<Block>& configure, const Signal& signal,
                             const RunFrames<Block>& runFrames = runFramesOf<Block>, bool perExecution = true)
{
    BlockTestRig<Block> plain(inputs, outputs, rateHz);
    BlockTestRig<Block> frames(inputs, outputs, rateHz);
    configure(plain.block);
    configure(frames.block);
    plain.Start();
    frames.Start();

    const int executions = static_cast<int>(signal.front().size());
    std::vector<std::vector<double>> expected(static_cast<std::size_t>(executions));
    std::vector<double> frame(static_cast<std::size_t>(inputs));
    for (int k = 0; k < executions; ++k)
    {
        for (int c = 0; c < inputs; ++c)
            frame[static_cast<std::size_t>(c)] = signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
        expected[static_cast<std::size_t>(k)] = plain.RunFrame(frame);
    }

    Signal actual(static_cast<std::size_t>(outputs), std::vector<double>(static_cast<std::size_t>(executions), 0.0));
    std::vector<const double*> in(static_cast<std::size_t>(inputs));
    std::vector<double*> out(static_cast<std::size_t>(outputs));
    std::size_t run = 0;
    for (int start = 0; start < executions;)
    {
        const int count = std::min(kRunSizes[run++ % std::size(kRunSizes)], executions - start);
        for (int c = 0; c < inputs; ++c)
            in[static_cast<std::size_t>(c)] = signal[static_cast<std::size_t>(c)].data() + start;
        for (int o = 0; o < outputs; ++o)
            out[static_cast<std::size_t>(o)] = actual[static_cast<std::size_t>(o)].data() + start;
        runFrames(frames.block, in.data(), out.data(), count);
        start += count;
        const std::vector<double> held = frames.Outputs();
        const std::vector<double>& expectedHeld = expected[static_cast<std::size_t>(start - 1)];
        for (std::size_t o = 0; o < held.size(); ++o)
            ASSERT_TRUE(sameBits(held[o], expectedHeld[o])) << "output " << o << " after the run to " << start - 1;
    }
    if (perExecution)
    {
        for (int k = 0; k < executions; ++k)
            for (int o = 0; o < outputs; ++o)
                ASSERT_TRUE(sameBits(actual[static_cast<std::size_t>(o)][static_cast<std::size_t>(k)],
                                     expected[static_cast<std::size_t>(k)][static_cast<std::size_t>(o)]))
                    << "output " << o << " of execution " << k;
    }

    // The same state: both go on alike, execution by execution.
    const Signal more = testSignal(inputs, 300);
    for (int k = 0; k < 300; ++k)
    {
        for (int c = 0; c < inputs; ++c)
        {
            const auto source = static_cast<std::size_t>((c + 3) % inputs);
            frame[static_cast<std::size_t>(c)] = more[source][static_cast<std::size_t>(k)];
        }
        const std::vector<double> a = plain.RunFrame(frame);
        const std::vector<double> b = frames.RunFrame(frame);
        for (int o = 0; o < outputs; ++o)
            ASSERT_TRUE(sameBits(b[static_cast<std::size_t>(o)], a[static_cast<std::size_t>(o)]))
                << "output " << o << " of execution " << k << " after the runs";
    }
}

// --- Decimator ------------------------------------------------------------------

struct DecimatorCase
{
    const char* name;
    std::vector<double> coefficients;
    double rate;
    const char* type;
    double phaseOffset;
};

void PrintTo(const DecimatorCase& c, std::ostream* os)
{
    *os << c.name;
}

// On every vector path the blocks have.
class DecimatorFrames : public OnBlockVectorPath<std::tuple<DecimatorCase, BlockVectorPath>>
{
protected:
    DecimatorFrames() : OnBlockVectorPath(std::get<1>(GetParam())) {}

    // The case's settings.
    Configure<SR2E8897F0> settings() const
    {
        const DecimatorCase& c = std::get<0>(GetParam());
        return [&c](SR2E8897F0& block) {
            block.SetDataParm("37F8E895", c.type);
            block.SetDataParm("5DBDE7C6", c.phaseOffset);
            block.SetDataParm("39B54326", numberList(c.coefficients));
            block.SetDataParm("B3DDD87A", c.rate);
        };
    }
};

TEST_P(DecimatorFrames, MatchExecute)
{
    expectFramesLikeExecute<SR2E8897F0>(6, 6, 96000.0, settings(), testSignal(6, 900));
}

TEST_P(DecimatorFrames, MatchExecuteWithNaNAndInfinityInOneChannel)
{
    expectFramesLikeExecute<SR2E8897F0>(6, 6, 96000.0, settings(), withNaNAndInfinity(testSignal(6, 900)));
}

TEST_P(DecimatorFrames, MatchExecuteOverSilence)
{
    expectFramesLikeExecute<SR2E8897F0>(6, 6, 96000.0, settings(), testSignal(6, 900), overSilence<SR2E8897F0>(6));
}

std::vector<double> lowPassTaps()
{
    const auto& taps = DecimatorLowPassTaps();
    return {taps.begin(), taps.end()};
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DecimatorFrames,
    ::testing::Combine(
        ::testing::Values(DecimatorCase{"LowPassByTwo", lowPassTaps(), 2.0, "Normal", 0.0},
                      DecimatorCase{"LowPassByTwoLate", lowPassTaps(), 2.0, "Normal", 1.0},
                      DecimatorCase{"ThreeTapsByThreeMax", {0.5, -1.0, 0.25}, 3.0, "Max", 1.0},
                      DecimatorCase{"TwoTaps", {0.5, 0.5}, 1.0, "Normal", 0.0},
                      DecimatorCase{"TwoTapsByFiveOffset7", {0.5, -0.5}, 5.0, "Normal", 7.0},
                      DecimatorCase{"OneTapGain", {-0.75}, 1.0, "Normal", 0.0},
                      DecimatorCase{"OneTapMax", {2.0}, 1.0, "Max", 0.0},
                      DecimatorCase{"OneTapByTwo", {1.0}, 2.0, "Normal", 0.0},
                      DecimatorCase{"InfiniteCoefficient", {1.0, std::numeric_limits<double>::infinity(), 1.0}, 2.0,
                                    "Normal", 0.0}),
        ::testing::ValuesIn(kBlockVectorPaths)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + blockVectorPathName(std::get<1>(info.param));
    });

// --- K-weighting ------------------------------------------------------------------

struct WeightingCase
{
    const char* type;
    double rateHz;
    // Channel 2 of the test signal stays at rest: one channel fewer moves.
    std::int32_t channels;
};

void PrintTo(const WeightingCase& c, std::ostream* os)
{
    *os << c.type << " at " << c.rateHz << " on " << c.channels << " channels";
}

// On every vector path the blocks have, with one moving channel, an odd and
// an even number of them, and more than one loop takes.
class KWeightingFrames : public OnBlockVectorPath<std::tuple<WeightingCase, BlockVectorPath>>
{
protected:
    KWeightingFrames() : OnBlockVectorPath(std::get<1>(GetParam())) {}

    void expectLikeExecute(const Signal& signal) const
    {
        const WeightingCase& c = std::get<0>(GetParam());
        expectFramesLikeExecute<SR7B382C00>(
            c.channels, c.channels, c.rateHz, [&](SR7B382C00& block) { block.SetDataParm("45333ECD", c.type); },
            signal);
    }
};

TEST_P(KWeightingFrames, MatchExecute)
{
    expectLikeExecute(testSignal(std::get<0>(GetParam()).channels, 3000));
}

// Told which channels are silent, the block passes over those at rest; a
// silent one still ringing (after channel 4's impulse) is filtered.
TEST_P(KWeightingFrames, MatchExecuteOverSilence)
{
    const WeightingCase& c = std::get<0>(GetParam());
    expectFramesLikeExecute<SR7B382C00>(
        c.channels, c.channels, c.rateHz, [&](SR7B382C00& block) { block.SetDataParm("45333ECD", c.type); },
        testSignal(c.channels, 3000), overSilence<SR7B382C00>(c.channels));
}

TEST_P(KWeightingFrames, MatchExecuteWithNaNAndInfinity)
{
    const std::int32_t channels = std::get<0>(GetParam()).channels;
    Signal signal = testSignal(channels, 3000);
    if (channels >= 6)
    {
        signal = withNaNAndInfinity(signal);
    }
    else
    {
        // Fewer channels: the NaN in the last, the infinities in the first.
        signal.back()[123] = std::numeric_limits<double>::quiet_NaN();
        signal.front()[457] = std::numeric_limits<double>::infinity();
        signal.front()[611] = -std::numeric_limits<double>::infinity();
    }
    expectLikeExecute(signal);
}

// Tiny impulses whose responses decay below the smallest normal double,
// where the stored outputs are flushed to +0.0 while the recursion goes on,
// and denormal input samples, whose outputs are flushed at once.
TEST_P(KWeightingFrames, MatchExecuteAsTheOutputsDecayBelowNormal)
{
    const std::int32_t channels = std::get<0>(GetParam()).channels;
    Signal signal(static_cast<std::size_t>(channels), std::vector<double>(4000, 0.0));
    for (std::int32_t c = 0; c < channels; ++c)
    {
        std::vector<double>& samples = signal[static_cast<std::size_t>(c)];
        samples[static_cast<std::size_t>(3 * c)] = 1e-305 * (c % 2 == 0 ? 1.0 : -3.0);
        samples[static_cast<std::size_t>(2500 + 11 * c)] = 4e-310;
        samples[static_cast<std::size_t>(2900 + 5 * c)] = -1e-300;
    }
    expectLikeExecute(signal);
}

INSTANTIATE_TEST_SUITE_P(
    Types, KWeightingFrames,
    ::testing::Combine(::testing::Values(WeightingCase{"RLB", 48000.0, 5}, WeightingCase{"HIGH_SHELF", 48000.0, 5},
                                         WeightingCase{"RLB_PLUS_HIGH_SHELF", 44100.0, 5},
                                         WeightingCase{"RLB_PLUS_HIGH_SHELF", 48000.0, 1},
                                         WeightingCase{"RLB_PLUS_HIGH_SHELF", 48000.0, 4},
                                         WeightingCase{"RLB", 48000.0, 6},
                                         WeightingCase{"RLB_PLUS_HIGH_SHELF", 48000.0, 10}),
                       ::testing::ValuesIn(kBlockVectorPaths)),
    [](const auto& info) {
        const WeightingCase& c = std::get<0>(info.param);
        return std::string(c.type) + "_" + std::to_string(static_cast<int>(c.rateHz)) + "_" +
               std::to_string(c.channels) + "_" + blockVectorPathName(std::get<1>(info.param));
    });

// --- True peak ----------------------------------------------------------------------

struct PeakCase
{
    const char* name;
    const char* type;
    double structure;
    double enable;
};

void PrintTo(const PeakCase& c, std::ostream* os)
{
    *os << c.name;
}

// On every vector path the blocks have.
class TruePeakFrames : public OnBlockVectorPath<std::tuple<PeakCase, BlockVectorPath>>
{
protected:
    TruePeakFrames() : OnBlockVectorPath(std::get<1>(GetParam())) {}

    // The case's settings, which ExecuteFrames serves.
    Configure<SRE803A900> settings() const
    {
        const PeakCase& c = std::get<0>(GetParam());
        return [&c](SRE803A900& block) {
            block.SetDataParm("09F17B40", c.structure);
            block.SetDataParm("0A1C7D3E", c.enable);
            block.SetDataParm("59F53F56", c.type);
            ASSERT_TRUE(block.CanExecuteFrames());
        };
    }
};

TEST_P(TruePeakFrames, MatchExecute)
{
    expectFramesLikeExecute<SRE803A900>(5, 5, 48000.0, settings(), testSignal(5, 1500));
}

TEST_P(TruePeakFrames, MatchExecuteWithNaNAndInfinityInOneChannel)
{
    expectFramesLikeExecute<SRE803A900>(6, 6, 48000.0, settings(), withNaNAndInfinity(testSignal(6, 1500)));
}

// One moving channel up to more than one loop takes (channel 2 stays at
// rest; eight channels at most).
TEST_P(TruePeakFrames, MatchExecuteOnFewAndManyChannels)
{
    for (const std::int32_t channels : {1, 2, 4, 8})
    {
        SCOPED_TRACE(channels);
        expectFramesLikeExecute<SRE803A900>(channels, channels, 48000.0, settings(), testSignal(channels, 700));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, TruePeakFrames,
                         ::testing::Combine(::testing::Values(PeakCase{"Allpass4Direct", "Allpass4", 0.0, 1.0},
                                                              PeakCase{"Allpass2OptimOneMultiplier", "Allpass2_optim",
                                                                       1.0, 1.0},
                                                              PeakCase{"Allpass1OneMultiplier", "Allpass1", 1.0, 1.0},
                                                              PeakCase{"Off", "Allpass4", 0.0, 0.0}),
                                            ::testing::ValuesIn(kBlockVectorPaths)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    blockVectorPathName(std::get<1>(info.param));
                         });

// Interpolation turned off after a design keeps the design's sections, which
// then take no part: the peak is |x|, on every path.
class TruePeakOffFrames : public OnBlockVectorPath<BlockVectorPath>
{
protected:
    TruePeakOffFrames() : OnBlockVectorPath(GetParam()) {}
};

TEST_P(TruePeakOffFrames, MatchExecuteAfterADesign)
{
    for (const double structure : {0.0, 1.0})
    {
        expectFramesLikeExecute<SRE803A900>(
            5, 5, 48000.0,
            [structure](SRE803A900& block) {
                block.SetDataParm("09F17B40", structure);
                block.SetDataParm("0A1C7D3E", 1.0);
                block.SetDataParm("59F53F56", "Allpass4");
                block.SetDataParm("0A1C7D3E", 0.0);
                ASSERT_EQ(block.GetProcessingMode(), 0);
                ASSERT_TRUE(block.CanExecuteFrames());
            },
            testSignal(5, 700));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, TruePeakOffFrames, ::testing::ValuesIn(kBlockVectorPaths),
                         [](const auto& info) { return blockVectorPathName(info.param); });

TEST(TruePeakFrames, ServeNeitherTheFirNorTheMaximum)
{
    BlockTestRig<SRE803A900> rig(2, 48000.0);
    rig.block.SetDataParm("09F17B40", 0.0);
    rig.block.SetDataParm("0A1C7D3E", 1.0);
    rig.block.SetDataParm("59F53F56", "Allpass4");
    EXPECT_TRUE(rig.block.CanExecuteFrames());
    rig.block.SetDataParm("59F53F56", "FIR_BK");
    EXPECT_FALSE(rig.block.CanExecuteFrames());
    rig.block.SetDataParm("59F53F56", "Allpass4");
    rig.block.SetDataParm("58959578", "Maximum");
    EXPECT_FALSE(rig.block.CanExecuteFrames());
}

// --- Decibel, mapping, gain matrix, absolute value ---------------------------------

TEST(OtherBlockFrames, DecibelForwardAndInverseMatchExecute)
{
    expectFramesLikeExecute<SRD6EFF726>(6, 6, 48000.0, [](SRD6EFF726&) {}, testSignal(6, 800, true));
    expectFramesLikeExecute<SRD6EFF726>(
        6, 6, 48000.0,
        [](SRD6EFF726& block) {
            block.SetDataParm("6AD4907C", 1.0);
            block.SetDataParm("FE8FBE7E", 10.0);
            block.SetDataParm("5EA6CFE6", -3.0);
        },
        testSignal(6, 800));
}

struct MappingCase
{
    const char* name;
    const char* kind;
};

void PrintTo(const MappingCase& c, std::ostream* os)
{
    *os << c.name;
}

class MappingFrames : public ::testing::TestWithParam<MappingCase>
{
protected:
    // Gains, offsets and scales that map +0.0 to +0.0 on some channels and
    // not on others.
    static void configure(SR5F198C63& block)
    {
        block.SetDataParm("1EE73345", GetParam().kind);
        block.SetDataParm("7D3D5A0D", numberList({1.0, -2.0, 0.5, 3.0, 1.0}));
        block.SetDataParm("18DB4931", numberList({0.0, 0.1, -0.2, 0.0, 1.0}));
        block.SetDataParm("6A4C7B34", numberList({-0.5, 0.0, 0.25, 2.0, 0.0}));
        block.SetDataParm("AE438A65", numberList({2.0, 1.0, -1.0, 0.5, 3.0}));
        ASSERT_TRUE(block.CanExecuteFrames());
    }
};

TEST_P(MappingFrames, MatchExecute)
{
    expectFramesLikeExecute<SR5F198C63>(5, 5, 48000.0, configure, testSignal(5, 600));
}

TEST_P(MappingFrames, MatchExecuteOverSilence)
{
    expectFramesLikeExecute<SR5F198C63>(5, 5, 48000.0, configure, testSignal(5, 600), overSilence<SR5F198C63>(5));
    // Plain gains as in the graph's squaring: +0.0 maps to +0.0 on every channel.
    expectFramesLikeExecute<SR5F198C63>(
        5, 5, 48000.0,
        [](SR5F198C63& block) {
            block.SetDataParm("1EE73345", GetParam().kind);
            block.SetDataParm("7D3D5A0D", numberList({1.0, 1.0, 1.0, 1.0, 1.0}));
            block.SetDataParm("18DB4931", numberList({0.0, 0.0, 0.0, 0.0, 0.0}));
            block.SetDataParm("6A4C7B34", numberList({0.0, 0.0, 0.0, 0.0, 0.0}));
            block.SetDataParm("AE438A65", numberList({1.0, 1.0, 1.0, 1.0, 1.0}));
            ASSERT_TRUE(block.CanExecuteFrames());
        },
        testSignal(5, 600), overSilence<SR5F198C63>(5));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MappingFrames,
                         ::testing::Values(MappingCase{"Square", "X^2"}, MappingCase{"Linear", "LINEAR"},
                                           MappingCase{"Log2", "LOG2"}, MappingCase{"LogSig", "LOGSIG"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OtherBlockFrames, MappingServesNoMixingMatrixAndNoKindPerOutput)
{
    BlockTestRig<SR5F198C63> mixing(2, 2, 48000.0);
    mixing.block.SetDataParm("7D3D5A0D", numberArray({2, 2}, {1.0, 0.5, 0.5, 1.0}));
    EXPECT_FALSE(mixing.block.CanExecuteFrames());
    BlockTestRig<SR5F198C63> kinds(2, 2, 48000.0);
    kinds.block.SetDataParm("1EE73345", textList({"X^2", "ABS"}));
    EXPECT_FALSE(kinds.block.CanExecuteFrames());
}

TEST(OtherBlockFrames, GainMatrixAndAbsoluteValueMatchExecute)
{
    expectFramesLikeExecute<SR3CAE437B>(
        5, 1, 48000.0,
        [](SR3CAE437B& block) { block.SetDataParm("FF9F44F9", numberList({1.0, 1.0, 1.0, 1.41, 1.41})); },
        testSignal(5, 700));
    expectFramesLikeExecute<SR3CAE437B>(
        3, 2, 48000.0,
        [](SR3CAE437B& block) {
            block.SetDataParm("FF9F44F9", numberArray({2, 3}, {1.0, -0.5, 0.25, 2.0, 3.0, -1.0}));
        },
        testSignal(3, 700));
    expectFramesLikeExecute<SRD24602C6>(6, 6, 48000.0, [](SRD24602C6&) {}, testSignal(6, 300));
}

// A silent input whose term is a zero is left out; one whose weight makes
// the term NaN (an infinite weight) is not. Channel 2 of the test signal is
// silent throughout, channel 0 for a stretch.
TEST(OtherBlockFrames, GainMatrixMatchesExecuteOverSilence)
{
    const double infinity = std::numeric_limits<double>::infinity();
    for (const std::vector<double>& weights : {std::vector<double>{1.0, 1.0, 1.0, 1.41, 1.41},
                                               std::vector<double>{-0.0, 2.0, -3.0, 1.0, 0.5},
                                               std::vector<double>{1.0, 1.0, infinity, 1.0, 1.0},
                                               std::vector<double>{-infinity, 1.0, 1.0, 1.0, 1.0}})
    {
        expectFramesLikeExecute<SR3CAE437B>(
            5, 1, 48000.0, [&](SR3CAE437B& block) { block.SetDataParm("FF9F44F9", numberList(weights)); },
            testSignal(5, 700), overSilence<SR3CAE437B>(5));
    }
}

// --- Min/max ------------------------------------------------------------------------

struct ExtremeCase
{
    const char* function;
    const char* mode;
};

void PrintTo(const ExtremeCase& c, std::ostream* os)
{
    *os << c.function << " " << c.mode;
}

class MinMaxFrames : public ::testing::TestWithParam<ExtremeCase>
{
};

TEST_P(MinMaxFrames, MatchExecute)
{
    expectFramesLikeExecute<SR28A09C65>(
        5, 1, 48000.0,
        [&](SR28A09C65& block) {
            block.SetDataParm("2CECF817", GetParam().function);
            block.SetDataParm("6252FDFF", GetParam().mode);
            ASSERT_TRUE(block.CanExecuteFrames());
        },
        testSignal(5, 700),
        [](SR28A09C65& block, const double* const* inputs, double* const* outputs, std::int32_t executions) {
            block.ExecuteFrames(inputs, outputs[0], executions);
        });
}

INSTANTIATE_TEST_SUITE_P(Functions, MinMaxFrames,
                         ::testing::Values(ExtremeCase{"max", "global"}, ExtremeCase{"min", "global"},
                                           ExtremeCase{"max", "sample"}, ExtremeCase{"min", "channel_global"}),
                         [](const auto& info) { return std::string(info.param.function) + "_" + info.param.mode; });

// Signed zeros, NaN and infinities where the running extreme sits at zero:
// which of two equal zeros an extreme keeps, and that NaN never enters it,
// depend on the order of the comparisons, which ExecuteFrames must keep.
TEST_P(MinMaxFrames, KeepTheFirstOfEqualExtremesAndPassOverNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const bool largest = std::string(GetParam().function) == "max";
    // Values on the far side of zero first, then some beyond it.
    const std::vector<double> before = largest ? std::vector<double>{-0.0, 0.0, nan, -1.0, -inf}
                                               : std::vector<double>{-0.0, 0.0, nan, 1.0, inf};
    const std::vector<double> after = {-0.0, 0.0, nan, largest ? 0.5 : -0.5, largest ? inf : -inf};
    std::mt19937 random(7);
    Signal signal(5, std::vector<double>(400));
    for (int k = 0; k < 400; ++k)
    {
        const std::vector<double>& values = k < 300 ? before : after;
        for (std::vector<double>& channel : signal)
            channel[static_cast<std::size_t>(k)] = values[random() % values.size()];
    }
    expectFramesLikeExecute<SR28A09C65>(
        5, 1, 48000.0,
        [&](SR28A09C65& block) {
            block.SetDataParm("2CECF817", GetParam().function);
            block.SetDataParm("6252FDFF", GetParam().mode);
        },
        signal,
        [](SR28A09C65& block, const double* const* inputs, double* const* outputs, std::int32_t executions) {
            block.ExecuteFrames(inputs, outputs[0], executions);
        });
}

// --- Window integrator ----------------------------------------------------------------

struct WindowCase
{
    const char* name;
    double exponent;
    double resolution;
    double maxWindow;
    double window;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowFrames : public ::testing::TestWithParam<WindowCase>
{
};

// Only the mean after the last execution of a run is formed: compared after every run.
TEST_P(WindowFrames, MatchExecute)
{
    const WindowCase& c = GetParam();
    expectFramesLikeExecute<SRCA597C20>(
        1, 1, 48000.0,
        [&](SRCA597C20& block) {
            block.SetDataParm("F26B1A06", c.exponent);
            block.SetDataParm("A000DE47", c.resolution);
            block.SetDataParm("01BE60D4", c.maxWindow);
            block.SetDataParm("41195FAF", c.window);
        },
        testSignal(1, 5000),
        [](SRCA597C20& block, const double* const* inputs, double* const*, std::int32_t executions) {
            block.ExecuteFrames(inputs[0], executions);
        },
        false);
}

INSTANTIATE_TEST_SUITE_P(Settings, WindowFrames,
                         ::testing::Values(WindowCase{"MeanInSteps", 1.0, 80.0, 4800.0, 1920.0},
                                           WindowCase{"MeanEverySample", 1.0, 1.0, 0.0, 120.0},
                                           WindowCase{"RmsInSteps", 2.0, 15.0, 600.0, 450.0},
                                           WindowCase{"RmsEverySample", 2.0, 1.0, 0.0, 300.0},
                                           WindowCase{"CubeInOddSteps", 3.0, 7.0, 70.0, 49.0}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
