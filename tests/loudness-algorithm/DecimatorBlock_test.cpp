/*
 * Tests the SR2E8897F0 block, a per-channel FIR filter that forms an output only every R-th frame
 * and holds it in between, through a BlockTestRig of five channels at 48 kHz. Each test sets the
 * coefficient list and rate with SetDataParm, calls Start on the rig, and then feeds one frame per
 * Run or RunFrame call, comparing against hand-computed convolutions. Stop followed by Start gives
 * a new stream with empty history. Further tests pin the phase offset, the Max combination, the
 * refusal texts for bad settings, the readiness reasons and the construction defaults.
 */
#include "DecimatorBlock.h"

#include "BlockTestRig.h"
#include "LowPassTaps79.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
// Parameter keys are opaque strings; each constant's name gives the role the tests below use that
// key for.
constexpr const char* kCoefficients = "39B54326";
constexpr const char* kRate = "B3DDD87A";
constexpr const char* kType = "37F8E895";
constexpr const char* kPhaseOffset = "5DBDE7C6";
constexpr const char* kClear = "19185CE8";

class DecimatorTest : public ::testing::Test
{
protected:
    // Five channels, as in the loudness graph.
    BlockTestRig<SR2E8897F0> rig{5, 48000.0};
    // Declared after rig, so the reference binds to an already constructed block.
    SR2E8897F0& block = rig.block;

    void configure(const std::vector<double>& taps, double rate)
    {
        block.SetDataParm(kCoefficients, numberList(taps));
        block.SetDataParm(kRate, rate);
    }
};

TEST_F(DecimatorTest, SingleUnitTapAtRateOnePassesEveryChannelThrough)
{
    configure({1.0}, 1.0);
    rig.Start();
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.5);
    for (int frame = 0; frame < 200; ++frame)
    {
        std::vector<double> inputs(5);
        for (double& x : inputs)
            x = noise(random);
        EXPECT_EQ(rig.RunFrame(inputs), inputs) << "frame " << frame;
    }
}

TEST_F(DecimatorTest, LowPassPassesDcWithThePublishedTapSum)
{
    configure(lowPassTaps79(), 2.0);
    rig.Start();
    double y = 0.0;
    for (int frame = 0; frame < 100; ++frame)
        y = rig.Run(1.0);
    // Once all 79 taps see the constant, the output is their sum as published.
    EXPECT_NEAR(y, 0.995535663946688, 1e-15);
}

TEST_F(DecimatorTest, ImpulseAtRateTwoGivesTheEvenTapsAndHoldsBetween)
{
    const std::vector<double> taps = lowPassTaps79();
    configure(taps, 2.0);
    rig.Start();
    double previous = 0.0;
    for (int frame = 0; frame < 100; ++frame)
    {
        const double y = rig.Run(frame == 0 ? 1.0 : 0.0);
        // An impulse at frame 0 makes each formed output y[n] = taps[n]. Outputs form on even
        // frames, so frame 4 reads taps[4] and frame 5 repeats it. From frame 80 on, the window
        // has passed the last tap.
        if (frame % 2 == 1)
            EXPECT_EQ(y, previous) << "frame " << frame; // no output formed: the last one holds
        else
            EXPECT_EQ(y, frame < 79 ? taps[frame] : 0.0) << "frame " << frame;
        previous = y;
    }
}

TEST_F(DecimatorTest, RateTwoFiltersEveryChannelOnItsOwnOnEveryOtherFrame)
{
    const std::vector<double> taps = lowPassTaps79();
    configure(taps, 2.0);
    rig.Start();
    // A different signal on each channel: seeded noise of its own level, plus a
    // tone of its own frequency, so any mix-up of channels or rows shows.
    constexpr int kChannels = 5;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<std::vector<double>> x(kChannels);
    std::vector<double> held(kChannels, 0.0);
    for (int n = 0; n < 400; ++n)
    {
        std::vector<double> inputs(kChannels);
        for (int c = 0; c < kChannels; ++c)
        {
            inputs[c] = 0.2 * (c + 1) * noise(random) + std::sin(0.01 * (c + 1) * n);
            x[c].push_back(inputs[c]);
        }
        const std::vector<double> outputs = rig.RunFrame(inputs);
        for (int c = 0; c < kChannels; ++c)
        {
            if (n % 2 == 0)
            {
                held[c] = 0.0;
                // Direct convolution over this channel's own history; j <= n stops at the start of
                // the stream, where the block's history is empty, and odd frames keep the last
                // sum.
                for (int j = 0; j < 79 && j <= n; ++j)
                    held[c] += taps[j] * x[c][n - j];
            }
            ASSERT_NEAR(outputs[c], held[c], 1e-14) << "frame " << n << " channel " << c;
        }
    }
}

TEST_F(DecimatorTest, MaxTakesTheLargestSignedProduct)
{
    block.SetDataParm(kType, "Max");
    configure({1.0, 1.0}, 1.0);
    rig.Start();
    // The products are 1·x[n] and 1·x[n-1], here -5 and 3, so 3 wins.
    rig.Run(3.0);
    EXPECT_EQ(rig.Run(-5.0), 3.0);

    // The restart empties the history, so the second pair starts clean.
    rig.Stop();
    rig.Start();
    rig.Run(-3.0);
    EXPECT_EQ(rig.Run(-5.0), -3.0); // no magnitudes: the less negative product wins
}

struct PhaseCase
{
    std::string name;
    double offset;
    int firstOutputFrame;
};

// Gives gtest a printable form for the parameter in failure messages: just the case name.
void PrintTo(const PhaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecimatorPhaseTest : public DecimatorTest, public ::testing::WithParamInterface<PhaseCase>
{
};

TEST_P(DecimatorPhaseTest, OffsetMovesTheFirstOutputFrame)
{
    // A single unit tap makes every formed output equal the current input 1.0, so only the frame
    // of the first output varies with the offset.
    configure({1.0}, 2.0);
    block.SetDataParm(kPhaseOffset, GetParam().offset);
    rig.Start();
    // The outputs are cleared at Start, so they read 0 until the first output frame.
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(rig.Run(1.0), frame >= GetParam().firstOutputFrame ? 1.0 : 0.0) << "frame " << frame;
}

// With R = 2 the counter starts at (2 - offset) rem 2: offset 3 starts it at -1,
// which counts up through 0 on frame 1.
INSTANTIATE_TEST_SUITE_P(Offsets, DecimatorPhaseTest,
                         ::testing::Values(PhaseCase{"None", 0.0, 0}, PhaseCase{"One", 1.0, 1},
                                           PhaseCase{"Two", 2.0, 0}, PhaseCase{"Three", 3.0, 1},
                                           PhaseCase{"OnePointNineTruncates", 1.9, 1}),
                         [](const ::testing::TestParamInfo<PhaseCase>& info) { return info.param.name; });

struct RateCase
{
    std::string name;
    // A factory rather than a stored object: GetParam() is const, so a stored unique_ptr could not
    // be moved out, and the factory builds a fresh object for each call.
    std::function<std::unique_ptr<SRDataObject>()> value;
    std::string expectedError;
    int expectedRate;
};

// Also gives a printable form, since the std::function member has no stream operator.
void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecimatorRateTest : public DecimatorTest, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P(DecimatorRateTest, AcceptsWholeFactorsAndRefusesTheRest)
{
    // Rate 3 is set first, so a refused setting shows by the rate staying 3. Accepted values are
    // truncated, 2.7 becoming 2, and an empty expected text means the call must not throw.
    block.SetDataParm(kRate, 3.0);
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(kRate, GetParam().value()); }), GetParam().expectedError);
    EXPECT_EQ(block.GetDownsamplingRate(), GetParam().expectedRate);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, DecimatorRateTest,
    ::testing::Values(RateCase{"Two", [] { return std::make_unique<SRDataObject>(2.0); }, "", 2},
                      RateCase{"TwoPointSevenTruncates", [] { return std::make_unique<SRDataObject>(2.7); }, "", 2},
                      RateCase{"One", [] { return std::make_unique<SRDataObject>(1.0); }, "", 1},
                      RateCase{"Half", [] { return std::make_unique<SRDataObject>(0.5); }, "B818C2D7", 3},
                      RateCase{"Zero", [] { return std::make_unique<SRDataObject>(0.0); }, "B818C2D7", 3},
                      RateCase{"Negative", [] { return std::make_unique<SRDataObject>(-2.0); }, "B818C2D7", 3},
                      RateCase{"NotANumber", [] { return std::make_unique<SRDataObject>(std::nan("")); }, "B818C2D7",
                               3},
                      RateCase{"BeyondTheCounter", [] { return std::make_unique<SRDataObject>(1e12); }, "B818C2D7",
                               3},
                      RateCase{"Text", [] { return std::make_unique<SRDataObject>("2"); }, "B818C2D7", 3}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST_F(DecimatorTest, RefusedSettingsLeaveTheBlockAsItWas)
{
    configure({0.5, 0.5}, 1.0);
    // Both a 2x2 matrix and a list of strings are refused with the same text, and the earlier
    // two-tap list survives.
    auto matrix = std::make_unique<SRDataObject>(SRDataObject::Dimensions{2, 2}, SRDataTypeDouble);
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(kCoefficients, std::move(matrix)); }), "EEE934EE");
    auto texts = std::make_unique<SRDataObject>(std::uint64_t{2}, SRDataTypeString);
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(kCoefficients, std::move(texts)); }), "EEE934EE");
    EXPECT_EQ(block.GetCoefficientCount(), 2);

    // Type names are matched case-sensitively: lowercase is refused and the type stays 0 until
    // "Max" gives 1.
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(kType, "max"); }), "16661943");
    EXPECT_EQ(block.GetCombinationType(), 0);
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(kType, "Max"); }), "");
    EXPECT_EQ(block.GetCombinationType(), 1);
}

TEST_F(DecimatorTest, ReadinessNeedsRateAndCoefficients)
{
    // The rate is checked before the coefficients, and an empty list counts as unset.
    EXPECT_STREQ(block.GetNotReadyReason(), "The DownsamplingRate has not been set.");
    block.SetDataParm(kRate, 1.0);
    EXPECT_STREQ(block.GetNotReadyReason(), "The filter-coefficients have not been set.");
    block.SetDataParm(kCoefficients, numberList({}));
    EXPECT_STREQ(block.GetNotReadyReason(), "The filter-coefficients have not been set.");
    block.SetDataParm(kCoefficients, numberList({1.0}));
    EXPECT_EQ(block.GetNotReadyReason(), nullptr);
    // Emptying the list again after a valid one makes CheckBlocksReady throw with the same reason
    // behind the rig's prefix.
    block.SetDataParm(kCoefficients, numberList({}));
    rig.aux.PrepareBlocks();
    rig.aux.ConfirmSampleRates();
    EXPECT_EQ(ThrownText([&] { rig.aux.CheckBlocksReady(0); }),
              "Block under-test is not ready because: The filter-coefficients have not been set.");
}

TEST_F(DecimatorTest, NewListKeepsHistoryOnlyWhenItsLengthIsUnchanged)
{
    configure({1.0, 0.0}, 1.0); // y = x[n]
    rig.Start();
    EXPECT_EQ(rig.Run(5.0), 5.0);
    block.SetDataParm(kCoefficients, numberList({0.0, 1.0})); // y = x[n - 1], history kept
    EXPECT_EQ(rig.Run(7.0), 5.0);
    block.SetDataParm(kCoefficients, numberList({0.0, 1.0, 0.0})); // other length: history emptied
    EXPECT_EQ(rig.Run(9.0), 0.0);
    EXPECT_EQ(rig.Run(11.0), 9.0);

    // Setting the clear key also empties the history, so x[n-1] reads 0 and {0, 1, 0} gives 0.
    block.SetDataParm(kClear, 1.0);
    EXPECT_EQ(rig.Run(13.0), 0.0);
}

TEST_F(DecimatorTest, RestartedStreamBeginsWithEmptyHistory)
{
    configure({0.0, 1.0}, 1.0); // one frame of delay
    rig.Start();
    rig.Run(5.0);
    EXPECT_EQ(rig.Run(6.0), 5.0);
    rig.Stop();
    rig.Start();
    EXPECT_EQ(rig.Run(7.0), 0.0); // not the 6.0 of the previous stream
    EXPECT_EQ(rig.Run(8.0), 7.0);
}

TEST(DecimatorConstruction, RefusesUnequalChannelCounts)
{
    // Input and output counts must match, and 129 channels are refused as out of range even when
    // they do match.
    EXPECT_EQ(ThrownText([] { SR2E8897F0 block(makeRecord(5, 4)); }), "E4C40828");
    EXPECT_EQ(ThrownText([] { SR2E8897F0 block(makeRecord(129, 129)); }),
              "Number of input/output channels out of range.");
}

TEST(DecimatorConstruction, SetsTypeAndPhaseOffsetDefaults)
{
    // Pins the defaults and the two parameter properties as they stand; GetParameterNames lists
    // the five keys in ascending string order.
    SR2E8897F0 block(makeRecord(2, 2));
    EXPECT_EQ(block.GetDataParm(kType)->Strings()[0], "Normal");
    EXPECT_EQ(block.GetDataParm(kPhaseOffset)->Doubles()[0], 0.0);
    EXPECT_EQ(block.GetParmProperty(kPhaseOffset, "DataType")->Doubles()[0], 2.0);
    EXPECT_EQ(block.GetParmProperty(kClear, "UpdateOrder")->Doubles()[0], -1.0);
    EXPECT_EQ(block.GetParameterNames(),
              (std::vector<std::string>{"19185CE8", "37F8E895", "39B54326", "5DBDE7C6", "B3DDD87A"}));
}
} // namespace
