#include "LevelGateBlock.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr const char* kMode = "145FB0C2";
constexpr const char* kThreshold = "63A8E4AE";
constexpr const char* kCrossing = "B10F80CD";

struct GateCase
{
    std::string name;
    double mode;
    double thresholdDb;
    std::vector<double> inputs; // one or two
    double expectedRatio;       // output 0
    double relativeTolerance;
};

void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.name;
}

class LevelGateRatioTest : public ::testing::TestWithParam<GateCase>
{
};

TEST_P(LevelGateRatioTest, OutputZeroIsTheRatioToTheThreshold)
{
    const GateCase& c = GetParam();
    ShapedBlockRig<SR9C1F7999> rig(static_cast<std::int32_t>(c.inputs.size()), 1);
    rig.block.SetDataParm(kMode, c.mode);
    rig.block.SetDataParm(kThreshold, c.thresholdDb);
    rig.Start();
    const double ratio = rig.RunFrame(c.inputs)[0];
    if (c.relativeTolerance == 0.0)
        EXPECT_EQ(ratio, c.expectedRatio);
    else
        EXPECT_NEAR(ratio, c.expectedRatio, c.expectedRatio * c.relativeTolerance);
}

// Expected values: 10^((level - threshold) / 10) on the power scale,
// 10^((level - threshold) / 20) on the amplitude scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelGateRatioTest,
    ::testing::Values(
        // At the threshold the ratio is exactly 1, so the "Logical" operator's >= 1 test passes.
        GateCase{"PowerLevelAtThreshold", -2.0, -70.0, {-70.0}, 1.0, 0.0},
        GateCase{"PowerLevelJustBelow", -2.0, -70.0, {-70.01}, 0.9977000638225533, 1e-12},
        GateCase{"PowerLevelSilence", -2.0, -70.0, {-200.0}, 1e-13, 1e-9},
        GateCase{"AmplitudeLevel", -1.0, -6.0, {-12.0}, 0.5011872336272722, 1e-12},
        GateCase{"LinearAmplitude", 1.0, -6.0, {0.25}, 0.49881557874221993, 1e-12},
        GateCase{"LinearPower", 2.0, -10.0, {0.01}, 0.1, 1e-12},
        GateCase{"LinearPowerZeroInput", 2.0, -10.0, {0.0}, 0.0, 0.0},
        // Input 1 raised by the threshold: 10^(-2) / (10^(-1.5) * 10^(-1)).
        GateCase{"TwoPowerLevels", -2.0, -10.0, {-20.0, -15.0}, 3.1622776601683795, 1e-12},
        GateCase{"SecondInputZeroLinear", 2.0, -10.0, {0.5, 0.0}, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return info.param.name; });

TEST(LevelGate, SecondOutputIsTheDifferenceInDb)
{
    ShapedBlockRig<SR9C1F7999> rig(2, 2);
    rig.block.SetDataParm(kMode, -2.0);
    rig.block.SetDataParm(kThreshold, -10.0);
    rig.Start();
    const std::vector<double> out = rig.RunFrame({-20.0, -15.0});
    EXPECT_DOUBLE_EQ(out[1], 5.0);
    EXPECT_GE(out[0], 1.0); // both outputs agree on the side of the threshold
}

class LevelGateCrossingTest : public ::testing::Test
{
protected:
    LevelGateCrossingTest()
    {
        rig.block.SetDataParm(kMode, -2.0);
        rig.block.SetDataParm(kThreshold, -70.0);
        log.Listen(rig.block, {kCrossing});
        rig.Start();
    }

    // The announced values of each execution (empty when nothing was sent).
    std::vector<std::vector<double>> run(const std::vector<double>& levels)
    {
        std::vector<std::vector<double>> announced;
        for (double level : levels)
        {
            const std::size_t before = log.entries.size();
            rig.Run(level);
            std::vector<double> sent;
            for (std::size_t i = before; i < log.entries.size(); ++i)
                sent.push_back(log.entries[i].values.at(0));
            announced.push_back(sent);
        }
        return announced;
    }

    ShapedBlockRig<SR9C1F7999> rig{1, 1};
    TransmitterLog log;
};

TEST_F(LevelGateCrossingTest, AnnouncesEveryCrossingOnce)
{
    const std::vector<std::vector<double>> expected{{}, {1.0}, {}, {0.0}, {1.0}};
    EXPECT_EQ(run({-80.0, -60.0, -60.0, -80.0, -60.0}), expected);
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.name, kCrossing);
}

TEST_F(LevelGateCrossingTest, ALevelAboveTheThresholdAfterAStartIsARise)
{
    EXPECT_EQ(run({-60.0}), (std::vector<std::vector<double>>{{1.0}}));
    rig.Stop();
    rig.Start();
    EXPECT_EQ(run({-60.0, -70.0}), (std::vector<std::vector<double>>{{1.0}, {0.0}})); // at the threshold: fallen
}

TEST(LevelGate, ModeChangeRecomputesTheThresholdFactorOnTheNewScale)
{
    ShapedBlockRig<SR9C1F7999> rig(1, 1);
    rig.block.SetDataParm(kMode, -2.0);
    rig.block.SetDataParm(kThreshold, -70.0);
    EXPECT_NEAR(rig.block.GetThresholdFactor(), 1e-7, 1e-20);
    rig.block.SetDataParm(kMode, -1.0);
    EXPECT_NEAR(rig.block.GetThresholdFactor(), std::pow(10.0, -3.5), 1e-18);
    rig.Start();
    EXPECT_DOUBLE_EQ(rig.Run(-70.0), 1.0);
    EXPECT_NEAR(rig.Run(-76.0), std::pow(10.0, -0.3), 1e-12); // 6 dB below on the amplitude scale
}

TEST(LevelGate, RefusedValuesLeaveTheGateAsItWas)
{
    ShapedBlockRig<SR9C1F7999> rig(1, 1);
    rig.block.SetDataParm(kMode, -2.0);
    rig.block.SetDataParm(kThreshold, -70.0);
    for (double mode : {0.0, 3.0, -1.5, std::nan("")})
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kMode, mode); }), "B19A04FB") << mode;
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kThreshold, "loud"); }), "B19A04FB");
    EXPECT_FALSE(rig.block.IsAmplitudeScale());
    EXPECT_FALSE(rig.block.HasLinearInputs());
    EXPECT_EQ(rig.block.GetThresholdDb(), -70.0);
    EXPECT_NEAR(rig.block.GetThresholdFactor(), 1e-7, 1e-20);
}

TEST(LevelGate, ThresholdCarriesItsRangeAndDefault)
{
    ShapedBlockRig<SR9C1F7999> rig(1, 1);
    EXPECT_EQ(rig.block.GetParmProperty(kThreshold, "Default")->Doubles()[0], 0.0);
    EXPECT_EQ(rig.block.GetParmProperty(kThreshold, "Min")->Doubles()[0], -200.0);
    EXPECT_EQ(rig.block.GetParmProperty(kThreshold, "Max")->Doubles()[0], 200.0);
    EXPECT_EQ(rig.block.GetParmProperty(kThreshold, "Unit")->Strings()[0], "dB");
    // The default applies when the graph is built; the mode was set by the constructor.
    rig.block.ApplyDefaults();
    EXPECT_EQ(rig.block.GetThresholdDb(), 0.0);
    EXPECT_TRUE(rig.block.HasLinearInputs());
    EXPECT_TRUE(rig.block.IsAmplitudeScale());
}

TEST(LevelGate, ChannelCountsOutsideTheRangeAreRefused)
{
    EXPECT_EQ(ThrownText([] { SR9C1F7999 gate(makeRecord(3, 1)); }), "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { SR9C1F7999 gate(makeRecord(1, 3)); }), "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { SR9C1F7999 gate(makeRecord(1, 0)); }), "");
}
} // namespace
