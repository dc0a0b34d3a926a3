/*
 * Tests a block that turns each frame of input values into outputs by multiplying them by a weight
 * matrix, driven one frame at a time through ShapedBlockRig. Weights come in through one data
 * parameter as a list or a two-dimensional array, stored column-major as outputs by inputs; a
 * refused shape throws and leaves the weights in force. With a GliderRegistry attached and stepped
 * after every frame, new weights glide from the old ones, and the first weight's glider setting
 * paces all of them. Construction limits channel counts to 256 and builds one glider per weight.
 */
#include "GainMatrixBlock.h"

#include "GliderRegistry.h"
#include "ShapedBlockRig.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr const char* kWeights = "FF9F44F9";
constexpr const char* kGliderParm = "GLD_GainMatrixGlider";

// The BS.1770 channel weights in the order of the loudness graph's inputs.
const std::vector<double> kChannelWeights{1.0, 1.0, 1.0, 1.41, 1.41};

TEST(GainMatrix, OutputsZeroBeforeAnyWeightIsSet)
{
    // Five inputs, two outputs, 48 kHz, and no weights set: both outputs are zero even with
    // negative and large inputs.
    ShapedBlockRig<SR3CAE437B> rig(5, 2, 48000.0);
    rig.Start();
    EXPECT_EQ(rig.RunFrame({1.0, -2.0, 3.0, 4.0, 5.0}), (std::vector<double>{0.0, 0.0}));
}

TEST(GainMatrix, ChannelWeightsSumTheLoudnessChannels)
{
    ShapedBlockRig<SR3CAE437B> rig(5, 1, 48000.0);
    // Weights are set before Start; five numbers fit the one output by five inputs of this rig.
    rig.block.SetDataParm(kWeights, numberList(kChannelWeights));
    rig.Start();
    // A fixed seed of 3 makes the 100 frames of values in [0, 1) the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> energy(0.0, 1.0);
    for (int frame = 0; frame < 100; ++frame)
    {
        std::vector<double> x(5);
        for (double& v : x)
            v = energy(random);
        // Summed in input order, so the result is exact to the last bit.
        const double expected = x[0] + x[1] + x[2] + 1.41 * x[3] + 1.41 * x[4];
        // EXPECT_EQ rather than a tolerance holds only while the block adds the products in the
        // same order as the expression above.
        EXPECT_EQ(rig.RunFrame(x)[0], expected) << "frame " << frame;
    }
}

TEST(GainMatrix, TwoDimensionalWeightsAreColumnMajorOutputsByInputs)
{
    ShapedBlockRig<SR3CAE437B> rig(2, 3, 48000.0);
    // With two inputs and three outputs, a flat list of the six numbers is refused, while the same
    // numbers as a {3, 2} array are taken on the next line.
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kWeights, numberList({1, 2, 3, 4, 5, 6})); }), "59A31F51");
    // Dimensions {3, 2} are outputs by inputs and the data is column-major, so input 0's column is
    // {1, 2, 3} and input 1's is {4, 5, 6}; output 1 is 2 * 0.5 + 5 * -3 = -14.
    rig.block.SetDataParm(kWeights, numberArray({3, 2}, {1, 2, 3, 4, 5, 6}));
    rig.Start();
    const double x0 = 0.5;
    const double x1 = -3.0;
    EXPECT_EQ(rig.RunFrame({x0, x1}), (std::vector<double>{1 * x0 + 4 * x1, 2 * x0 + 5 * x1, 3 * x0 + 6 * x1}));
    // GetWeight takes (output, input): (2, 1) is the last element of the column-major data, 6.
    EXPECT_EQ(rig.block.GetWeight(2, 1), 6.0);
}

struct WeightsCase
{
    std::string name;
    // A factory rather than an object, because SetDataParm takes the unique_ptr and each run needs
    // its own value.
    std::function<std::unique_ptr<SRDataObject>()> value;
    // Compared with the text ThrownText returns, so an empty string here means the call did not
    // throw.
    std::string expectedError; // "" when accepted
    std::vector<double> expectedWeights;
};

void PrintTo(const WeightsCase& c, std::ostream* os)
{
    *os << c.name;
}

class GainMatrixWeightsTest : public ::testing::TestWithParam<WeightsCase>
{
};

// Five inputs and one output holding the channel weights; a refused value must keep them.
TEST_P(GainMatrixWeightsTest, AcceptsTheShapesOfItsCountsOnly)
{
    ShapedBlockRig<SR3CAE437B> rig(5, 1, 48000.0);
    rig.block.SetDataParm(kWeights, numberList(kChannelWeights));
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kWeights, GetParam().value()); }), GetParam().expectedError);
    std::vector<double> weights;
    for (int i = 0; i < 5; ++i)
        weights.push_back(rig.block.GetWeight(0, i));
    // For a refused case these must still be the channel weights set two steps above.
    EXPECT_EQ(weights, GetParam().expectedWeights);
}

// Five numbers as a list or a 1-by-5 array are taken; four numbers, a 5-by-1 array, three
// dimensions, no dimensions and a list of texts are refused. The last lambda names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Shapes, GainMatrixWeightsTest,
    ::testing::Values(
        WeightsCase{"FiveWeights", [] { return numberList({5, 4, 3, 2, 1}); }, "", {5, 4, 3, 2, 1}},
        WeightsCase{"OneByFive", [] { return numberArray({1, 5}, {5, 4, 3, 2, 1}); }, "", {5, 4, 3, 2, 1}},
        WeightsCase{"FourWeights", [] { return numberList({5, 4, 3, 2}); }, "1500EA26", kChannelWeights},
        WeightsCase{"FiveByOne", [] { return numberArray({5, 1}, {5, 4, 3, 2, 1}); }, "C38F3F85", kChannelWeights},
        WeightsCase{"ThreeDimensions", [] { return numberArray({1, 5, 1}, {5, 4, 3, 2, 1}); }, "582A0023",
                    kChannelWeights},
        WeightsCase{"NoDimensions", [] { return numberArray({}, {}); }, "582A0023", kChannelWeights},
        WeightsCase{"Texts", [] { return textList({"5", "4", "3", "2", "1"}); }, "582A0023", kChannelWeights}),
    [](const ::testing::TestParamInfo<WeightsCase>& info) { return info.param.name; });

// The algorithm's glider registry steps the gliders between frames, every 8
// frames as the run loop does.
class GainMatrixGlidingTest : public ::testing::Test
{
protected:
    GainMatrixGlidingTest() { registry.SetUpdateIntervals(8, 1000); }

    // The registry advances after the frame's output, so a glide step first shows in the following
    // frame.
    std::vector<double> runFrame(const std::vector<double>& x)
    {
        const std::vector<double> y = rig.RunFrame(x);
        registry.AdvanceFrame();
        return y;
    }

    GliderRegistry registry;
    // Declared after registry so that, with members built in declaration order, the rig gets a
    // pointer to an already constructed registry.
    ShapedBlockRig<SR3CAE437B> rig{2, 2, 48000.0, &registry};
};

TEST_F(GainMatrixGlidingTest, NewWeightIsUsedFromTheNextFrameWithTheDefaultGlider)
{
    rig.block.SetDataParm(kWeights, numberArray({2, 2}, {1, 0, 0, 1}));
    rig.Start();
    // The identity matrix passes each input straight to the output of the same index.
    EXPECT_EQ(runFrame({3.0, 5.0}), (std::vector<double>{3.0, 5.0}));
    rig.block.SetDataParm(kWeights, numberArray({2, 2}, {2, 0, 0, -1}));
    // With the default glider the new weights apply in full on the very next frame: 2 * 3 = 6 and
    // -1 * 5 = -5.
    EXPECT_EQ(runFrame({3.0, 5.0}), (std::vector<double>{6.0, -5.0}));
}

// The glider setting of the first weight moves every weight: all four reach
// the same fraction of their way at every step.
TEST_F(GainMatrixGlidingTest, AllWeightsGlideTogetherUnderTheFirstGlidersSetting)
{
    rig.block.SetDataParm(kGliderParm, textList({"Linear", "0.01"})); // 480 frames, 60 steps of 8
    rig.Start();
    const std::vector<double> targets{1.0, 2.0, -4.0, 8.0}; // column-major (0,0), (1,0), (0,1), (1,1)
    // No weights were set before, so each weight starts from zero and weight / target is the
    // fraction of the way covered.
    rig.block.SetDataParm(kWeights, numberArray({2, 2}, targets));
    double previousFraction = 0.0;
    for (int frame = 0; frame < 480; ++frame)
    {
        runFrame({0.0, 0.0});
        const double fraction = rig.block.GetWeight(0, 0) / targets[0];
        EXPECT_GE(fraction, previousFraction) << "frame " << frame;
        previousFraction = fraction;
        if (frame == 239)
        {
            // After 240 frames, 30 of the 60 steps have run, a fraction of 0.5.
            EXPECT_GT(fraction, 0.4); // half way, give or take a step of 1/60
            EXPECT_LT(fraction, 0.6);
        }
        EXPECT_NEAR(rig.block.GetWeight(1, 0) / targets[1], fraction, 1e-12) << "frame " << frame;
        EXPECT_NEAR(rig.block.GetWeight(0, 1) / targets[2], fraction, 1e-12) << "frame " << frame;
        EXPECT_NEAR(rig.block.GetWeight(1, 1) / targets[3], fraction, 1e-12) << "frame " << frame;
    }
    // After all 480 frames every weight is at its target: 1 * 1 + -4 * 1 = -3 and 2 * 1 + 8 * 1 =
    // 10.
    EXPECT_EQ(runFrame({1.0, 1.0}), (std::vector<double>{1.0 - 4.0, 2.0 + 8.0}));
}

TEST(GainMatrixConstruction, RefusesCountsBeyond256)
{
    // Counts of 257 and 1 throw; 256 and 2 are taken and give 256 * 2 = 512 gliders, one per
    // weight.
    EXPECT_EQ(ThrownText([] { SR3CAE437B block(makeRecord(257, 1)); }),
              "Number of input/output channels out of range.");
    SR3CAE437B block(makeRecord(256, 2));
    EXPECT_EQ(block.GetGliderTable().GetCount(), 512);
}
} // namespace
