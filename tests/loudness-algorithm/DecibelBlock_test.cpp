/*
 * Runs one typed suite over both decibel classes, SRD6EFF726 and SRDDC76E8B, on a two-channel rig
 * at 48 kHz. Forward, a value becomes factor times log10 of the value plus a small bias, plus an
 * offset; the inverse direction turns such a level back into a value. The tests pin down the floor
 * the bias sets at zero, the levels against the decibel definition, which direction values count
 * as inverse, the defaults outside an algorithm, the refusal of non-numeric parameters and the
 * channel-count checks.
 */
#include "DecibelBlock.h"
#include "DecibelBlock2.h"

#include "BlockTestRig.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFactor = "FE8FBE7E";
constexpr const char* kDirection = "6AD4907C";
constexpr const char* kOffset = "5EA6CFE6";

template <class Block>
class DecibelBlockTest : public ::testing::Test
{
protected:
    // Run sets both inputs to one value and returns output 0.
    BlockTestRig<Block> rig{2, 48000.0};
    Block& block = rig.block;
};

using DecibelClasses = ::testing::Types<SRD6EFF726, SRDDC76E8B>;
TYPED_TEST_SUITE(DecibelBlockTest, DecibelClasses);

TYPED_TEST(DecibelBlockTest, ForwardFloorIsSetByTheBias)
{
    this->rig.Start();
    // A value of 0 plus the bias of 1e-15 gives 20 * log10(1e-15) = -300.
    EXPECT_EQ(this->rig.Run(0.0), -300.0);
    // 1 + 1e-15 rounds to 1 + 5 * 2^-52, whose level is about 9.6e-15 dB, not 0.
    EXPECT_NEAR(this->rig.Run(1.0), 9.64e-15, 0.01e-15);
    EXPECT_GT(this->rig.Run(1.0), 0.0);

    this->block.SetDataParm(kFactor, 10.0);
    this->block.SetDataParm(kOffset, -0.6881);
    // 10 * log10(1e-15) - 0.6881 = -150.6881.
    EXPECT_EQ(this->rig.Run(0.0), -150.6881);
}

// Levels of amplitudes (factor 20) and powers (factor 10), against the decibel definition.
TYPED_TEST(DecibelBlockTest, ForwardLevelsFollowTheDefinition)
{
    this->rig.Start();
    for (double amplitude : {1e-6, 0.001, 0.5, 1.0, 2.0, 1000.0})
        EXPECT_NEAR(this->rig.Run(amplitude), 20.0 * std::log10(amplitude), 1e-8) << amplitude;
    this->block.SetDataParm(kFactor, 10.0);
    for (double power : {1e-6, 0.5, 2.0})
        EXPECT_NEAR(this->rig.Run(power), 10.0 * std::log10(power), 1e-8) << power;
    // -1e-15 plus the bias is exactly 0, whose log is minus infinity; -1.0 leaves a negative
    // argument and gives NaN.
    EXPECT_EQ(this->rig.RunFrame({-1e-15, -1.0})[0], -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(this->rig.RunFrame({-1e-15, -1.0})[1]));
}

TYPED_TEST(DecibelBlockTest, InverseTurnsLevelsBackIntoValues)
{
    this->block.SetDataParm(kDirection, 1.0);
    this->rig.Start();
    // At factor 20, 10^(-6.0206 / 20) is close to 0.5.
    EXPECT_NEAR(this->rig.Run(-6.0206), 0.5, 1e-5);
    EXPECT_EQ(this->rig.Run(0.0), 1.0);
    this->block.SetDataParm(kFactor, 10.0);
    this->block.SetDataParm(kOffset, -0.6881);
    // The level is the offset plus 10 log10(0.25), so undoing both steps gives back 0.25.
    EXPECT_NEAR(this->rig.Run(-0.6881 + 10.0 * std::log10(0.25)), 0.25, 1e-15);
}

TYPED_TEST(DecibelBlockTest, AnyDirectionOtherThanZeroIsInverse)
{
    this->rig.Start();
    for (double direction : {0.5, -1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        this->block.SetDataParm(kDirection, direction);
        EXPECT_TRUE(this->block.IsInverse()) << direction;
        // Inverse at factor 20 gives 10^(20 / 20) = 10; after the reset, forward gives 20 *
        // log10(10) = 20.
        EXPECT_EQ(this->rig.Run(20.0), 10.0) << direction;
    }
    this->block.SetDataParm(kDirection, 0.0);
    EXPECT_EQ(this->rig.Run(10.0), 20.0);
}

// Outside an algorithm nothing applies the "Default" of the direction: the
// block must convert forward all the same, and the same after ApplyDefaults.
TYPED_TEST(DecibelBlockTest, ConvertsForwardWithFactor20BeforeAndAfterTheDefaults)
{
    this->rig.Start();
    EXPECT_EQ(this->rig.Run(0.0), -300.0);
    this->block.ApplyDefaults();
    // ApplyDefaults writes 0, the forward direction, into the direction parameter.
    EXPECT_EQ(this->block.GetDataParm(kDirection)->Doubles()[0], 0.0);
    EXPECT_EQ(this->rig.Run(0.0), -300.0);
    EXPECT_EQ(this->block.GetFactor(), 20.0);
    EXPECT_EQ(this->block.GetOffset(), 0.0);
}

TYPED_TEST(DecibelBlockTest, ValuesWithoutANumberAreRefused)
{
    // Values that differ from the defaults come first, so a refused set that still changed them
    // would show in the checks after the loop.
    this->block.SetDataParm(kFactor, 10.0);
    this->block.SetDataParm(kOffset, 3.0);
    this->block.SetDataParm(kDirection, 1.0);
    for (const char* parameter : {kFactor, kDirection, kOffset})
    {
        // Text, an empty number list and an empty text list are all refused with the same error.
        EXPECT_EQ(ThrownText([&] { this->block.SetDataParm(parameter, "20"); }), "3A9B00F5") << parameter;
        EXPECT_EQ(ThrownText([&] { this->block.SetDataParm(parameter, numberList({})); }), "3A9B00F5") << parameter;
        EXPECT_EQ(ThrownText([&] { this->block.SetDataParm(parameter, textList({})); }), "3A9B00F5") << parameter;
    }
    EXPECT_EQ(this->block.GetFactor(), 10.0);
    EXPECT_EQ(this->block.GetOffset(), 3.0);
    EXPECT_TRUE(this->block.IsInverse());
}

TYPED_TEST(DecibelBlockTest, RefusesUnequalChannelCounts)
{
    // Two inputs with three outputs are refused, and so are 1025 on each side.
    EXPECT_EQ(ThrownText([] { TypeParam block(makeRecord(2, 3)); }), "E4C40828");
    EXPECT_EQ(ThrownText([] { TypeParam block(makeRecord(1025, 1025)); }),
              "Number of input/output channels out of range.");
}

TEST(DecibelChannels, EveryChannelIsConvertedOnItsOwn)
{
    // Each channel gets a different value, so a channel reading another channel's input would
    // show.
    BlockTestRig<SRD6EFF726> rig(6, 48000.0);
    rig.Start();
    const std::vector<double> y = rig.RunFrame({1.0, 0.5, 0.25, 0.0, 2.0, 10.0});
    // These are 20 log10 of each input: 0.5 gives -6.0206, 0 gives the -300 floor and 10 gives 20.
    const std::vector<double> expected{0.0, -6.0206, -12.0412, -300.0, 6.0206, 20.0};
    for (std::size_t c = 0; c < 6; ++c)
        EXPECT_NEAR(y[c], expected[c], 1e-4) << "channel " << c;
}
} // namespace
