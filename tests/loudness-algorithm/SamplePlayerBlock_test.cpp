/*
 * Tests the sample player SR8048EE40, a block with no inputs that plays a matrix of samples, one
 * column per output and one position per execution. Samples and play mode are set through two
 * parameters, the modes being "repeat", "single" and "standby"; setting a new matrix, Start, or
 * setting "single" or "repeat" plays from the first sample. The fixture runs the rig at 60 Hz and
 * collects each execution's outputs, and a parameterised table checks that refused values leave
 * the block playing as before.
 */
#include "SamplePlayerBlock.h"

#include "ShapedBlockRig.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr const char* kSamples = "D62F6EEB";
constexpr const char* kPlayMode = "B6746EEA";

using Frames = std::vector<std::vector<double>>;

// A player with the given number of outputs at the gating rate.
class SamplePlayerTest : public ::testing::Test
{
protected:
    // Defaults to one output; TwoOutputPlayerTest passes 2. With no inputs, RunFrame takes no
    // values.
    explicit SamplePlayerTest(std::int32_t outputs = 1) : rig(0, outputs, 60.0) {}

    Frames run(int executions)
    {
        Frames frames;
        for (int k = 0; k < executions; ++k)
            frames.push_back(rig.RunFrame());
        return frames;
    }
    // Output 0 of each execution.
    std::vector<double> runFirst(int executions)
    {
        std::vector<double> values;
        for (const auto& frame : run(executions))
            values.push_back(frame[0]);
        return values;
    }

    ShapedBlockRig<SR8048EE40> rig;
    // Declared after rig, so rig is constructed before this reference binds to its block.
    SR8048EE40& block = rig.block;
};

TEST_F(SamplePlayerTest, RepeatLoopsTheRow)
{
    block.SetDataParm(kSamples, numberList({1.0}));
    block.SetDataParm(kPlayMode, "repeat");
    rig.Start();
    EXPECT_EQ(runFirst(4), (std::vector<double>{1, 1, 1, 1}));

    // Replacing the matrix mid-run restarts at its first sample, so 1, 0, 0 repeats from there.
    block.SetDataParm(kSamples, numberList({1.0, 0.0, 0.0}));
    EXPECT_EQ(runFirst(7), (std::vector<double>{1, 0, 0, 1, 0, 0, 1}));
}

TEST_F(SamplePlayerTest, SinglePlaysOnceAfterEveryStartAndSetting)
{
    block.SetDataParm(kSamples, numberList({1.0, 2.0}));
    rig.Start();
    // The default mode is single: the two samples play once, then zeros; Stop and Start, and
    // setting single again, each replay them.
    EXPECT_EQ(runFirst(4), (std::vector<double>{1, 2, 0, 0}));
    rig.Stop();
    rig.Start();
    EXPECT_EQ(runFirst(3), (std::vector<double>{1, 2, 0}));
    block.SetDataParm(kPlayMode, "single");
    EXPECT_EQ(runFirst(3), (std::vector<double>{1, 2, 0}));
}

TEST_F(SamplePlayerTest, StandbyPlaysNothingAndKeepsThePosition)
{
    block.SetDataParm(kSamples, numberList({1.0, 2.0, 3.0}));
    block.SetDataParm(kPlayMode, "repeat");
    rig.Start();
    runFirst(1);
    block.SetDataParm(kPlayMode, "standby");
    EXPECT_EQ(runFirst(3), (std::vector<double>{0, 0, 0}));
    // One repeat execution advanced the position to 1; the three standby executions left it there.
    EXPECT_EQ(block.GetPosition(), 1);
    block.SetDataParm(kPlayMode, "repeat"); // starts at the first sample
    EXPECT_EQ(runFirst(4), (std::vector<double>{1, 2, 3, 1}));
}

TEST_F(SamplePlayerTest, NewMatrixRestartsAtItsFirstSample)
{
    block.SetDataParm(kSamples, numberList({1.0, 2.0, 3.0}));
    block.SetDataParm(kPlayMode, "repeat");
    rig.Start();
    runFirst(2);
    block.SetDataParm(kSamples, numberList({7.0, 8.0}));
    EXPECT_EQ(runFirst(3), (std::vector<double>{7, 8, 7}));
}

class TwoOutputPlayerTest : public SamplePlayerTest
{
protected:
    TwoOutputPlayerTest() : SamplePlayerTest(2) {}
};

// [3, 2]: the first index is the position, the second the output.
TEST_F(TwoOutputPlayerTest, MatrixColumnsFeedOneOutputEach)
{
    // First index fastest: 10, 11, 12 are positions 0 to 2 of output 0 and 20, 21, 22 those of
    // output 1; after three positions single mode gives zeros.
    block.SetDataParm(kSamples, numberArray({3, 2}, {10, 11, 12, 20, 21, 22}));
    rig.Start();
    EXPECT_EQ(run(4), (Frames{{10, 20}, {11, 21}, {12, 22}, {0, 0}}));
}

TEST_F(TwoOutputPlayerTest, OneDimensionalListIsOneSamplePerOutput)
{
    // A list as long as the output count is one position, one sample for each output.
    block.SetDataParm(kSamples, numberList({5.0, 7.0}));
    rig.Start();
    EXPECT_EQ(run(3), (Frames{{5, 7}, {0, 0}, {0, 0}}));
}

struct RefusalCase
{
    std::string name;
    std::int32_t outputs;
    std::string parameter;
    // A factory rather than a value, since a unique_ptr cannot be copied out of the parameter
    // table; each run builds its own.
    std::function<std::unique_ptr<SRDataObject>()> value;
    std::string expectedError;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SamplePlayerRefusalTest : public ::testing::TestWithParam<RefusalCase>
{
};

// The player repeats 1, 2 on every output; a refused value must leave it playing on.
TEST_P(SamplePlayerRefusalTest, RefusesAndPlaysOn)
{
    const RefusalCase& c = GetParam();
    ShapedBlockRig<SR8048EE40> rig(0, c.outputs, 60.0);
    std::vector<double> samples;
    for (std::int32_t r = 0; r < c.outputs; ++r)
        samples.insert(samples.end(), {1.0, 2.0});
    // Dimensions {2, outputs} with 1, 2 stored for each output, so every output plays 1 then 2.
    rig.block.SetDataParm(kSamples, numberArray({2, c.outputs}, samples));
    rig.block.SetDataParm(kPlayMode, "repeat");
    rig.Start();
    EXPECT_EQ(rig.RunFrame()[0], 1.0);
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(c.parameter, c.value()); }), c.expectedError);
    // After the refusal the matrix still has two samples and the position has moved on, so the
    // second execution gives 2 on every output.
    EXPECT_EQ(rig.block.GetSampleCount(), 2);
    EXPECT_EQ(rig.RunFrame(), std::vector<double>(static_cast<std::size_t>(c.outputs), 2.0));
}

// Sample refusals give one text for a shape that does not match the output count and another for a
// value with no usable dimensions or numbers; mode refusals cover wrong case, a number and an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    Values, SamplePlayerRefusalTest,
    ::testing::Values(
        RefusalCase{"TwoElementsForThreeOutputs", 3, kSamples, [] { return numberList({1.0, 2.0}); }, "5220FDB6"},
        RefusalCase{"MatrixForOtherOutputs", 2, kSamples, [] { return numberArray({2, 3}, {}); }, "5220FDB6"},
        RefusalCase{"NoDimensions", 1, kSamples, [] { return numberArray({}, {}); }, "36C82FE6"},
        RefusalCase{"ThreeDimensions", 1, kSamples, [] { return numberArray({2, 1, 1}, {}); }, "36C82FE6"},
        RefusalCase{"NoSamples", 1, kSamples, [] { return numberList({}); }, "36C82FE6"},
        RefusalCase{"NoSamplesPerOutput", 2, kSamples, [] { return numberArray({0, 2}, {}); }, "36C82FE6"},
        RefusalCase{"Texts", 1, kSamples, [] { return textList({"1", "2"}); }, "36C82FE6"},
        RefusalCase{"UnknownMode", 1, kPlayMode, [] { return std::make_unique<SRDataObject>("Repeat"); }, "CE5BAC31"},
        RefusalCase{"ModeAsNumber", 1, kPlayMode, [] { return std::make_unique<SRDataObject>(2.0); }, "CE5BAC31"},
        RefusalCase{"NoMode", 1, kPlayMode, [] { return textList({}); }, "CE5BAC31"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(SamplePlayerTest, NotReadyWithoutSamples)
{
    EXPECT_EQ(block.GetPlayMode(), 1); // "single"
    // Readiness is checked after preparing the blocks and confirming rates; with no matrix set it
    // throws.
    rig.aux.PrepareBlocks();
    rig.aux.ConfirmSampleRates();
    EXPECT_EQ(ThrownText([&] { rig.aux.CheckBlocksReady(0); }),
              "Block under-test is not ready because: The matrix of samples must first be set.");
}

TEST(SamplePlayerConstruction, TakesNoInputsAndUpTo2048Outputs)
{
    // One input, no outputs and 2049 outputs are each refused.
    EXPECT_EQ(ThrownText([] { SR8048EE40 block(makeRecord(1, 1)); }),
              "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { SR8048EE40 block(makeRecord(0, 0)); }),
              "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { SR8048EE40 block(makeRecord(0, 2049)); }),
              "Number of input/output channels out of range.");
}
} // namespace
