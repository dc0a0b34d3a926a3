/*
 * Tests the delay block SR05189D38 on a rig of two channels at 60 executions per second. The delay
 * time in seconds becomes a whole number of executions at the block's rate, and each channel
 * outputs its own input from that many executions earlier. Until then the line gives the initial
 * value. Tests set parameters, call Start, then feed counting frames (n, -n), so every output
 * shows which execution it came from. Further cases cover parameter changes mid-stream, restarts,
 * readiness, refused values, rate changes and construction.
 */
#include "DelayBlock.h"

#include "BlockTestRig.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr const char* kDelayTime = "68E278CD";
constexpr const char* kInitialValue = "C550D5B7";

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Two channels at the gating rate of 60 executions per second.
class DelayTest : public ::testing::Test
{
protected:
    // Runs frames (n, -n) for n = first, first + 1, ...; returns both channels of each.
    std::vector<std::vector<double>> runCounting(int first, int count)
    {
        std::vector<std::vector<double>> outputs;
        // Output k of the returned vector belongs to input n = first + k, so tests can compare
        // against input numbers directly.
        for (int n = first; n < first + count; ++n)
            outputs.push_back(rig.RunFrame({static_cast<double>(n), -static_cast<double>(n)}));
        return outputs;
    }

    // block must be declared after rig: members initialize in declaration order, and the reference
    // binds to rig.block.
    BlockTestRig<SR05189D38> rig{2, 60.0};
    SR05189D38& block = rig.block;
};

TEST_F(DelayTest, FifthOfASecondAtSixtyHertzIsTwelveExecutions)
{
    block.SetDataParm(kInitialValue, -120.0);
    block.SetDataParm(kDelayTime, 0.2);
    // 0.2 s × 60 executions per second = 12 executions.
    EXPECT_EQ(block.GetDelayLength(), 12);
    rig.Start();
    const auto y = runCounting(1, 30);
    for (int k = 0; k < 30; ++k)
    {
        const auto& frame = y[static_cast<std::size_t>(k)];
        // Executions 1 to 12 give the initial value; execution 13 (k = 12) gives input 1, that is
        // (1, -1).
        if (k < 12)
            EXPECT_EQ(frame, (std::vector<double>{-120.0, -120.0})) << "execution " << k + 1;
        else // each channel its own input of 12 executions before
            EXPECT_EQ(frame, (std::vector<double>{k + 1 - 12.0, -(k + 1 - 12.0)})) << "execution " << k + 1;
    }
}

struct LengthCase
{
    std::string name;
    double delayTimeSeconds;
    int expectedLength;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class DelayLengthTest : public DelayTest, public ::testing::WithParamInterface<LengthCase>
{
};

// Length 0 passes each input through in the same execution.
TEST_P(DelayLengthTest, RoundsToWholeExecutions)
{
    block.SetDataParm(kDelayTime, GetParam().delayTimeSeconds);
    EXPECT_EQ(block.GetDelayLength(), GetParam().expectedLength);
    rig.Start();
    const int length = GetParam().expectedLength;
    const auto y = runCounting(1, length + 3);
    for (int k = 0; k < length + 3; ++k)
    {
        // With no initial value set, the line starts at 0.0. For length 1, execution 1 gives 0 and
        // execution 2 gives input 1. For length 0, k = 0 expects input 1 at once.
        const double expected = k < length ? 0.0 : k + 1 - length;
        EXPECT_EQ(y[static_cast<std::size_t>(k)][0], expected) << "execution " << k + 1;
    }
}

// 0.51/60 s is 0.51 executions and rounds to 1, while 0.49 rounds to 0. Negative times and minus
// infinity give 0, and 3 s × 60 = 180.
INSTANTIATE_TEST_SUITE_P(Times, DelayLengthTest,
                         ::testing::Values(LengthCase{"OnePeriod", 1.0 / 60.0, 1},
                                           LengthCase{"JustOverHalfAPeriod", 0.51 / 60.0, 1},
                                           LengthCase{"BelowHalfAPeriod", 0.49 / 60.0, 0},
                                           LengthCase{"Zero", 0.0, 0}, LengthCase{"Negative", -3.0, 0},
                                           LengthCase{"MinusInfinity", -kInfinity, 0},
                                           LengthCase{"ThreeSeconds", 3.0, 180}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST_F(DelayTest, NewInitialValueRefillsTheLinesAtOnce)
{
    // 0.05 × 60 = 3.
    block.SetDataParm(kDelayTime, 0.05); // 3 executions
    rig.Start();
    runCounting(1, 5);
    // Inputs 3 to 5 still in the line are dropped. Executions 6 to 8 give -120, and execution 9
    // gives input 6.
    block.SetDataParm(kInitialValue, -120.0);
    const auto y = runCounting(6, 4);
    EXPECT_EQ(y[0], (std::vector<double>{-120.0, -120.0}));
    EXPECT_EQ(y[2], (std::vector<double>{-120.0, -120.0}));
    EXPECT_EQ(y[3], (std::vector<double>{6.0, -6.0}));
}

TEST_F(DelayTest, NewDelayTimeRestartsTheLinesEvenAtTheSameLength)
{
    block.SetDataParm(kDelayTime, 0.05);
    rig.Start();
    runCounting(1, 5);
    // 0.051 × 60 = 3.06 still rounds to 3, yet execution 6 gives the initial 0.0 rather than input
    // 3.
    block.SetDataParm(kDelayTime, 0.051); // still 3 executions
    EXPECT_EQ(runCounting(6, 4)[0], (std::vector<double>{0.0, 0.0}));
}

TEST_F(DelayTest, StartAfterStopRefillsTheLines)
{
    block.SetDataParm(kInitialValue, 7.0);
    block.SetDataParm(kDelayTime, 0.05);
    rig.Start();
    runCounting(1, 5);
    // After Stop and Start, executions 1 to 3 give 7 again, and execution 4 gives the new input 1.
    rig.Stop();
    rig.Start();
    const auto y = runCounting(1, 4);
    EXPECT_EQ(y[2], (std::vector<double>{7.0, 7.0}));
    EXPECT_EQ(y[3], (std::vector<double>{1.0, -1.0}));
}

TEST_F(DelayTest, NotReadyWithoutADelayTime)
{
    EXPECT_STREQ(block.GetNotReadyReason(), "The delay time has not been set.");
    rig.aux.PrepareBlocks();
    rig.aux.ConfirmSampleRates();
    // The rig's readiness check throws with the block's reason appended to its own text.
    EXPECT_EQ(ThrownText([&] { rig.aux.CheckBlocksReady(0); }),
              "Block under-test is not ready because: The delay time has not been set.");
    // Any delay time, 0 included, makes the block ready.
    block.SetDataParm(kDelayTime, 0.0);
    EXPECT_EQ(block.GetNotReadyReason(), nullptr);
}

class DelayRefusalTest : public DelayTest, public ::testing::WithParamInterface<ParameterCase>
{
};

// Three executions of delay from -120 and a stream under way; a refused value
// must leave the length and the delayed values as they were.
TEST_P(DelayRefusalTest, RefusesAndKeepsTheLines)
{
    block.SetDataParm(kInitialValue, -120.0);
    block.SetDataParm(kDelayTime, 0.05);
    rig.Start();
    // Inputs 1 and 2 are now in the line; both outputs so far were -120.
    runCounting(1, 2);
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(GetParam().parameter, GetParam().value()); }),
              GetParam().expectedError);
    EXPECT_EQ(block.GetDelayLength(), 3);
    const auto y = runCounting(3, 2);
    // Execution 3 still gives -120 and execution 4 gives input 1, as though the refused call never
    // happened.
    EXPECT_EQ(y[0], (std::vector<double>{-120.0, -120.0}));
    EXPECT_EQ(y[1], (std::vector<double>{1.0, -1.0}));
}

// 4e7 s at 60 executions per second is 2.4e9 executions.
INSTANTIATE_TEST_SUITE_P(
    Values, DelayRefusalTest,
    ::testing::Values(
        ParameterCase{"InitialValueAsText", kInitialValue, [] { return std::make_unique<SRDataObject>("-120"); },
                      "6678FC64"},
        ParameterCase{"InitialValueOfTwoNumbers", kInitialValue, [] { return numberList({-120.0, 0.0}); },
                      "6678FC64"},
        ParameterCase{"EmptyInitialValue", kInitialValue, [] { return numberList({}); }, "6678FC64"},
        ParameterCase{"DelayTimeNaN", kDelayTime, numberValue(kNaN), "6678FC64"},
        ParameterCase{"DelayTimeInfinite", kDelayTime, numberValue(kInfinity), "6678FC64"},
        ParameterCase{"DelayBeyond32BitsOfExecutions", kDelayTime, numberValue(4e7), "6678FC64"},
        ParameterCase{"DelayTimeAsText", kDelayTime, [] { return std::make_unique<SRDataObject>("0.05"); },
                      "6678FC64"},
        ParameterCase{"DelayTimeWithoutElements", kDelayTime, [] { return numberList({}); }, "6678FC64"}),
    caseName);

// The length is counted in executions at the block's own rate, so it waits
// for a rate and follows every change of it.
TEST(DelayRate, LengthFollowsTheLocalSampleRate)
{
    // No sample rate is set yet, so the delay time stays pending and the length is 0.
    SR05189D38 block(makeRecord(1, 1));
    block.SetDataParm(kDelayTime, 0.2);
    EXPECT_TRUE(block.IsDataParmPending(kDelayTime));
    EXPECT_EQ(block.GetDelayLength(), 0);
    block.SetLocalSampleRate(60.0);
    EXPECT_EQ(block.GetDelayLength(), 12);
    // 0.2 s × 44100 = 8820 executions.
    block.SetLocalSampleRate(44100.0);
    EXPECT_EQ(block.GetDelayLength(), 8820);
}

TEST(DelayConstruction, RefusesUnequalChannelCounts)
{
    // Two inputs against one output makes the constructor throw; equal counts of three are
    // accepted.
    EXPECT_EQ(ThrownText([] { SR05189D38 block(makeRecord(2, 1)); }), "E4C40828");
    SR05189D38 block(makeRecord(3, 3));
    // The initial value defaults to 0.0.
    EXPECT_EQ(block.GetDataParm(kInitialValue)->Doubles()[0], 0.0);
    EXPECT_EQ(block.GetParmProperty(kDelayTime, "Min")->Doubles()[0], 0.0);
    EXPECT_EQ(block.GetParmProperty(kInitialValue, "DataType")->Doubles()[0], 2.0);
}
} // namespace
