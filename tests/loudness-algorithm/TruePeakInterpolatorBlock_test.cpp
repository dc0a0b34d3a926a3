/*
 * Tests SRE803A900, a true-peak interpolator whose type selects a chain of first-order allpass
 * sections or an FIR, with a structure choosing direct or one-multiplier form, an enable switch,
 * and a combination across channels. configure sets all four parameters; coefficients are designed
 * only once a sample rate is known. Tests cover the readings for a sine and a step, agreement
 * between forms, the FIR taps, allpass coefficients at three rates, the disabled and Maximum
 * paths, refused texts, and how sections start.
 */
#include "TruePeakInterpolatorBlock.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr const char* kEnable = "0A1C7D3E";
constexpr const char* kType = "59F53F56";
constexpr const char* kCombination = "58959578";
constexpr const char* kStructure = "09F17B40";

// The settings of every mode of the loudness graph: four allpass sections in
// direct form, one peak per channel.
void configure(AlgoBase& block, const std::string& type = "Allpass4", double structure = 0.0,
               const std::string& combination = "None", double enable = 1.0)
{
    block.SetDataParm(kEnable, enable);
    block.SetDataParm(kType, type);
    block.SetDataParm(kCombination, combination);
    block.SetDataParm(kStructure, structure);
}

TEST(TruePeakInterpolator, QuarterRateSineAt45DegreesReadsNearFullScale)
{
    ShapedBlockRig<SRE803A900> rig(1, 1);
    configure(rig.block);
    rig.Start();
    // Samples of this sine only reach ±0.70711, its peaks falling between them; frames from 200 on
    // are past the sections' settling.
    double settledPeak = 0.0;
    for (int n = 0; n < 400; ++n)
    {
        const double x = std::sin(std::numbers::pi / 2.0 * n + std::numbers::pi / 4.0); // +-0.70711
        const double y = rig.Run(x);
        // The reading never falls below the sample's own magnitude.
        EXPECT_GE(y, std::fabs(x)) << "frame " << n;
        if (n >= 200)
            settledPeak = std::max(settledPeak, y);
    }
    EXPECT_NEAR(settledPeak, 0.99889, 5e-6); // against a sample peak of 0.70711
}

TEST(TruePeakInterpolator, StepOvershootAlternatesAndDecays)
{
    ShapedBlockRig<SRE803A900> rig(1, 1);
    configure(rig.block);
    rig.Start();
    std::vector<double> readings;
    for (int n = 0; n < 60; ++n)
        readings.push_back(rig.Run(1.0));
    // Frames counted from 1: every section outputs its b0 (< 1) at the first,
    // section 1 gives 1 + b0 - b0 b0 at the second.
    EXPECT_EQ(readings[0], 1.0);
    EXPECT_NEAR(readings[1], 1.2466, 5e-5);
    EXPECT_EQ(readings[2], 1.0);
    EXPECT_NEAR(readings[3], 1.1049, 5e-5);
    EXPECT_NEAR(readings[5], 1.0554, 5e-5);
    EXPECT_NEAR(readings[7], 1.0292, 5e-5);
    // The overshoot on odd indices, frames 2, 4, 6 and on, must shrink each time; n + 1 in the
    // message counts frames from 1.
    for (int n = 9; n < 60; n += 2)
        EXPECT_LT(readings[n], readings[n - 2]) << "frame " << n + 1;
    EXPECT_NEAR(readings.back(), 1.0, 1e-6); // every section passes a constant with gain 1
}

TEST(TruePeakInterpolator, DirectAndOneMultiplierFormsAgree)
{
    ShapedBlockRig<SRE803A900> direct(2, 2);
    ShapedBlockRig<SRE803A900> oneMultiplier(2, 2);
    configure(direct.block, "Allpass4", 0.0);
    configure(oneMultiplier.block, "Allpass4", 1.0);
    // Structure 0 gives processing mode 1 and structure 1 mode 2.
    EXPECT_EQ(direct.block.GetProcessingMode(), 1);
    EXPECT_EQ(oneMultiplier.block.GetProcessingMode(), 2);
    direct.Start();
    oneMultiplier.Start();
    // A fixed seed, so the same 2000 frames of noise run each time the test does.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int n = 0; n < 2000; ++n)
    {
        const std::vector<double> frame{noise(random), noise(random)};
        const std::vector<double> a = direct.RunFrame(frame);
        const std::vector<double> b = oneMultiplier.RunFrame(frame);
        ASSERT_NEAR(a[0], b[0], 1e-12) << "frame " << n;
        ASSERT_NEAR(a[1], b[1], 1e-12) << "frame " << n;
    }
}

TEST(TruePeakInterpolator, FirImpulseReadsItsTapsFrameByFrame)
{
    ShapedBlockRig<SRE803A900> rig(2, 2);
    configure(rig.block, "FIR_BK");
    // The FIR type uses mode 3 with no allpass sections.
    EXPECT_EQ(rig.block.GetProcessingMode(), 3);
    EXPECT_EQ(rig.block.GetSectionCount(), 0);
    rig.Start();
    // The largest |tap| of each phase group m (taps 4m ... 4m + 3 of the table).
    const std::vector<double> expected{1.0, // |x| itself at frame 0
                                       0.04721445142016252, 0.1592658090656866, 0.9749208155459396,
                                       0.9749208155459396,  0.1592658090656866, 0.04721445142016252,
                                       0.01024776644983393, 0.0};
    for (std::size_t frame = 0; frame < expected.size(); ++frame)
    {
        // An impulse on channel 0 at frame 0; channel 1 stays silent throughout.
        const std::vector<double> out = rig.RunFrame({frame == 0 ? 1.0 : 0.0, 0.0});
        EXPECT_NEAR(out[0], expected[frame], 1e-16) << "frame " << frame;
        EXPECT_EQ(out[1], 0.0) << "frame " << frame; // the channels do not mix
    }
}

TEST(TruePeakInterpolator, FirTapsAreSymmetricWithUnityGainPerPhase)
{
    double sum = 0.0;
    for (int k = 0; k < kTruePeakFirTapCount; ++k)
    {
        EXPECT_EQ(kTruePeakFirTaps[k], kTruePeakFirTaps[kTruePeakFirTapCount - 1 - k]) << k;
        sum += kTruePeakFirTaps[k];
    }
    // Four phases of unity gain add to 4.
    EXPECT_NEAR(sum, 4.0, 1e-12);
}

struct DesignCase
{
    std::string type;
    std::vector<double> b0; // per section, to ten significant digits
};

void PrintTo(const DesignCase& c, std::ostream* os)
{
    *os << c.type;
}

class TruePeakDesignTest : public ::testing::TestWithParam<DesignCase>
{
};

TEST_P(TruePeakDesignTest, AllpassSectionsHaveTheirCoefficientsAtEveryRate)
{
    const DesignCase& c = GetParam();
    // The same coefficients are expected at every rate.
    for (double fs : {44100.0, 48000.0, 96000.0})
    {
        ShapedBlockRig<SRE803A900> rig(1, 1, fs);
        configure(rig.block, c.type);
        ASSERT_EQ(rig.block.GetSectionCount(), static_cast<std::int32_t>(c.b0.size())) << fs;
        for (std::size_t k = 0; k < c.b0.size(); ++k)
        {
            const FirstOrderCoefficientSet& set = rig.block.GetCoefficientSet(static_cast<std::int32_t>(k));
            // The relative tolerance 1e-9 matches the ten significant digits; a1 = b0 and b1 = 1
            // give each section the first-order allpass form (b0 + z^-1) / (1 + b0 z^-1).
            EXPECT_NEAR(set.b0.GetValue(), c.b0[k], c.b0[k] * 1e-9) << fs << " section " << k;
            EXPECT_NEAR(set.a1.GetValue(), set.b0.GetValue(), 1e-15) << fs << " section " << k;
            EXPECT_NEAR(set.b1.GetValue(), 1.0, 1e-15);
            EXPECT_EQ(set.a0.GetValue(), 1.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, TruePeakDesignTest,
    ::testing::Values(DesignCase{"Allpass1", {0.7265425280}},
                      DesignCase{"Allpass2", {0.7265425280, 0.4420953753}},
                      DesignCase{"Allpass4", {0.7265425280, 0.4420953753, 0.2404941317, 0.08299034705}},
                      DesignCase{"Allpass1_optim", {0.1199508981}},
                      DesignCase{"Allpass2_optim", {0.6041911476, 0.09135909738}}),
    [](const ::testing::TestParamInfo<DesignCase>& info) { return info.param.type; });

TEST(TruePeakInterpolator, DisabledReadsTheSamplePeakWhateverTheType)
{
    ShapedBlockRig<SRE803A900> rig(2, 2);
    configure(rig.block, "FIR_BK", 0.0, "None", 0.0);
    // Enable 0 gives mode 0 even with FIR_BK: each output is the magnitude of its input.
    EXPECT_EQ(rig.block.GetProcessingMode(), 0);
    rig.Start();
    EXPECT_EQ(rig.RunFrame({1.0, -0.25}), (std::vector<double>{1.0, 0.25}));
    EXPECT_EQ(rig.RunFrame({0.0, 0.0}), (std::vector<double>{0.0, 0.0}));
}

TEST(TruePeakInterpolator, MaximumPutsTheLargestChannelOnEveryOutput)
{
    ShapedBlockRig<SRE803A900> rig(2, 3);
    // Enable is 0 here, so Maximum works on the magnitudes: |-0.8| lands on all three outputs.
    configure(rig.block, "Allpass4", 0.0, "Maximum", 0.0);
    rig.Start();
    EXPECT_EQ(rig.RunFrame({0.5, -0.8}), (std::vector<double>{0.8, 0.8, 0.8}));
}

TEST(TruePeakInterpolator, NoneNeedsAsManyOutputsAsInputs)
{
    ShapedBlockRig<SRE803A900> rig(5, 1);
    configure(rig.block);
    // Five inputs into one output fail the readiness check on Start under None; under Maximum the
    // same counts start.
    EXPECT_EQ(ThrownText([&] { rig.Start(); }),
              "Block under-test is not ready because: The number of input and output channels must be equal for "
              "COMB_NONE.");
    rig.block.SetDataParm(kCombination, "Maximum");
    EXPECT_EQ(ThrownText([&] { rig.Start(); }), "");
}

TEST(TruePeakInterpolator, RefusedTextsLeaveTheBlockAsItWas)
{
    ShapedBlockRig<SRE803A900> rig(1, 1);
    configure(rig.block, "Allpass2_optim");
    const double b0 = rig.block.GetCoefficientSet(0).b0.GetValue();
    // Comparison is exact and case-sensitive; each refusal must keep the Allpass2_optim design and
    // the None combination, mode 0.
    for (const char* type : {"allpass4", "Allpass3", "FIR", ""})
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kType, type); }), "3C127646") << type;
    for (const char* combination : {"none", "Max", ""})
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kCombination, combination); }), "861AF8FF") << combination;
    EXPECT_EQ(rig.block.GetProcessingMode(), 1);
    EXPECT_EQ(rig.block.GetSectionCount(), 2);
    EXPECT_EQ(rig.block.GetCoefficientSet(0).b0.GetValue(), b0);
    EXPECT_EQ(rig.block.GetCombinationMode(), 0);
}

TEST(TruePeakInterpolator, DesignWaitsForTheSampleRateAndAllItsParameters)
{
    SRE803A900 block(makeRecord(1, 1));
    EXPECT_EQ(block.GetSectionCount(), 0); // "Allpass4" is set, but nothing is designed yet
    configure(block);
    EXPECT_EQ(block.GetSectionCount(), 0);
    // Only once the execution index and sample rate are set does the design run, giving four
    // sections.
    block.SetExecutionIndex(1);
    block.SetLocalSampleRate(48000.0);
    EXPECT_EQ(block.GetSectionCount(), 4);
    EXPECT_EQ(block.GetProcessingMode(), 1);
}

TEST(TruePeakInterpolator, SectionsThatComeIntoUseWhileStreamingStartFromSilence)
{
    // Start clears only the sections in use; the others must hold zeros from construction.
    ShapedBlockRig<SRE803A900> switched(1, 1);
    configure(switched.block, "Allpass1");
    switched.Start();
    // One zero frame on each rig, so both have run the same frames before the step; switching to
    // Allpass4 brings three more sections into use without a Start.
    switched.Run(0.0);
    switched.block.SetDataParm(kType, "Allpass4");

    ShapedBlockRig<SRE803A900> fresh(1, 1);
    configure(fresh.block, "Allpass4");
    fresh.Start();
    fresh.Run(0.0);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(switched.Run(1.0), fresh.Run(1.0)) << "frame " << n;
}
} // namespace
