/*
 * Checks two min/max block classes through ShapedBlockRig. A function of "min" or "max" and an
 * optional mode are set, Start readies the block, and each RunFrame returns the extreme held so
 * far. "global" keeps one extreme over channels and time, "sample" one over the current frame
 * alone, and "channel_global" one per channel over time. The case table runs on both classes with
 * the same expectations. The single tests cover resets, readiness, refused texts and construction
 * limits.
 */
#include "MinMaxBlock.h"
#include "MinMaxBlock2.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFunction = "2CECF817";
constexpr const char* kMode = "6252FDFF";
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct MinMaxCase
{
    std::string name;
    std::string function;
    std::string mode; // empty: the mode the constructor chose
    std::int32_t inputs;
    std::int32_t outputs;
    std::vector<std::vector<double>> frames;
    std::vector<std::vector<double>> expected; // every output after each frame
};

void PrintTo(const MinMaxCase& c, std::ostream* os)
{
    *os << c.name;
}

// Shared by both classes: the mode is set only when the case names one, and the outputs are
// collected after every frame.
template <class Block>
std::vector<std::vector<double>> runCase(const MinMaxCase& c)
{
    ShapedBlockRig<Block> rig(c.inputs, c.outputs);
    rig.block.SetDataParm(kFunction, c.function);
    if (!c.mode.empty())
        rig.block.SetDataParm(kMode, c.mode);
    rig.Start();
    std::vector<std::vector<double>> outputs;
    for (const auto& frame : c.frames)
        outputs.push_back(rig.RunFrame(frame));
    return outputs;
}

class MinMaxTest : public ::testing::TestWithParam<MinMaxCase>
{
};

TEST_P(MinMaxTest, TracksTheExtremeOfItsMode)
{
    EXPECT_EQ(runCase<SR28A09C65>(GetParam()), GetParam().expected);
}

TEST_P(MinMaxTest, SecondClassBehavesTheSame)
{
    EXPECT_EQ(runCase<SRACEA929F>(GetParam()), GetParam().expected);
}

// Traced: the "sample" max of {4, 1} is 4, although 8 came before. The per-channel min of {3, 8}
// then {4, 1} is {3, 1}. A NaN never moves a held extreme, and a per-channel minimum that has seen
// only NaN reads 1e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinMaxTest,
    ::testing::Values(
        MinMaxCase{"GlobalMaxOneInput", "max", "", 1, 1,
                   {{-5.0}, {-7.0}, {-3.0}, {-3.0}, {-9.0}},
                   {{-5.0}, {-5.0}, {-3.0}, {-3.0}, {-3.0}}},
        MinMaxCase{"GlobalMinOverChannelsAndTime", "min", "global", 3, 1,
                   {{4.0, 2.0, 9.0}, {3.0, 5.0, 1.0}},
                   {{2.0}, {1.0}}},
        MinMaxCase{"SampleMaxForgetsEarlierFrames", "max", "sample", 2, 1,
                   {{3.0, 8.0}, {4.0, 1.0}},
                   {{8.0}, {4.0}}},
        MinMaxCase{"ChannelGlobalMaxPerChannel", "max", "", 2, 2,
                   {{3.0, 8.0}, {4.0, 1.0}},
                   {{3.0, 8.0}, {4.0, 8.0}}},
        MinMaxCase{"ChannelGlobalMinPerChannel", "min", "channel_global", 2, 2,
                   {{3.0, 8.0}, {4.0, 1.0}},
                   {{3.0, 8.0}, {3.0, 1.0}}},
        MinMaxCase{"NaNNeverReplacesAMaximum", "max", "", 1, 1,
                   {{1.0}, {kNaN}, {0.5}},
                   {{1.0}, {1.0}, {1.0}}},
        MinMaxCase{"NaNNeverReplacesAPerChannelMinimum", "min", "", 2, 2,
                   {{kNaN, 2.0}, {1.0, kNaN}},
                   {{1e38, 2.0}, {1.0, 2.0}}},
        // One output keeps no per-channel extremes: "channel_global" works as "global".
        MinMaxCase{"ChannelGlobalOnOneOutputIsGlobal", "max", "channel_global", 3, 1,
                   {{4.0, 2.0, 9.0}, {3.0, 5.0, 1.0}},
                   {{9.0}, {9.0}}}),
    [](const ::testing::TestParamInfo<MinMaxCase>& info) { return info.param.name; });

TEST(MinMax, SettingTheFunctionAgainClearsTheExtreme)
{
    // Setting the same function again drops the held 10, so -50 becomes the maximum.
    ShapedBlockRig<SR28A09C65> rig(1, 1);
    rig.block.SetDataParm(kFunction, "max");
    rig.Start();
    rig.Run(10.0);
    rig.block.SetDataParm(kFunction, "max");
    EXPECT_EQ(rig.Run(-50.0), -50.0);
}

TEST(MinMax, AModeChangeKeepsTheExtreme)
{
    // The 2-to-1 block starts in its default mode. Switching to channel_global keeps the 10 held
    // from the first frame against the later 2 and 3.
    ShapedBlockRig<SR28A09C65> rig(2, 1);
    rig.block.SetDataParm(kFunction, "max");
    rig.Start();
    rig.RunFrame({10.0, 1.0});
    rig.block.SetDataParm(kMode, "channel_global");
    EXPECT_EQ(rig.RunFrame({2.0, 3.0})[0], 10.0);
}

TEST(MinMax, AStartClearsGlobalAndPerChannelExtremes)
{
    // Stop and Start must forget the held 10 and the per-channel -10 and -20; otherwise the later
    // outputs would stay at those values.
    ShapedBlockRig<SR28A09C65> global(1, 1);
    global.block.SetDataParm(kFunction, "max");
    global.Start();
    global.Run(10.0);
    global.Stop();
    global.Start();
    EXPECT_EQ(global.block.ReadOutput(0), 0.0); // cleared by the framework until the first input
    EXPECT_EQ(global.Run(-3.0), -3.0);

    ShapedBlockRig<SR28A09C65> perChannel(2, 2);
    perChannel.block.SetDataParm(kFunction, "min");
    perChannel.Start();
    perChannel.RunFrame({-10.0, -20.0});
    perChannel.Stop();
    perChannel.Start();
    EXPECT_EQ(perChannel.RunFrame({5.0, 6.0}), (std::vector<double>{5.0, 6.0}));
}

TEST(MinMax, ReadinessNeedsAFunctionAndPerChannelModeOnSeveralOutputs)
{
    // A 2-to-2 block is ready as soon as the function is set, so its default mode suits several
    // outputs. Choosing global makes it not ready, and Start then throws a text that holds the
    // reason.
    ShapedBlockRig<SR28A09C65> rig(2, 2);
    EXPECT_STREQ(rig.block.GetNotReadyReason(), "The type of function to compute must be set.");
    rig.block.SetDataParm(kFunction, "min");
    EXPECT_EQ(rig.block.GetNotReadyReason(), nullptr);
    rig.block.SetDataParm(kMode, "global");
    EXPECT_STREQ(rig.block.GetNotReadyReason(), "Only CHANNEL_GLOBAL mode is supported for output-channels > 1.");
    EXPECT_NE(ThrownText([&] { rig.Start(); }).find("Only CHANNEL_GLOBAL mode is supported"), std::string::npos);
}

TEST(MinMax, RefusalsKeepTheBlockAsItWas)
{
    ShapedBlockRig<SR28A09C65> rig(1, 1);
    rig.block.SetDataParm(kFunction, "max");
    // Texts are matched exactly, case included, and an empty text is refused too. Afterwards the
    // function and the mode read as they did before.
    for (const char* text : {"Min", "MAX", "maximum", ""})
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kFunction, text); }), "89C7CEE7") << text;
    for (const char* text : {"Global", "channel", "samples"})
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kMode, text); }), "84912EF2") << text;
    EXPECT_EQ(rig.block.GetFunction(), 2);
    EXPECT_EQ(rig.block.GetMode(), 0);
}

TEST(MinMax, SeveralOutputsNeedAsManyInputs)
{
    // Several outputs need as many inputs, and zero inputs are out of range. ThrownText returns an
    // empty text when the three-to-one block builds without throwing.
    EXPECT_EQ(ThrownText([] { SR28A09C65 block(makeRecord(3, 2)); }), "AA114637");
    EXPECT_EQ(ThrownText([] { SRACEA929F block(makeRecord(3, 2)); }), "AA114637");
    EXPECT_EQ(ThrownText([] { SR28A09C65 block(makeRecord(0, 1)); }), "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { SR28A09C65 block(makeRecord(3, 1)); }), "");
}
} // namespace
