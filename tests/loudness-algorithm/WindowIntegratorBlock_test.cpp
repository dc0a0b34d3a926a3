/*
 * Drives the SRCA597C20 block through BlockTestRig one execution at a time and checks its output:
 * the p-th root of the mean of |x|^p over the newest whole steps of the time resolution, updated
 * when a step ends and held in between. configure sets the four parameters by their ids. Start
 * empties the window. While running, changes to the resolution, window or maximum either keep the
 * newest steps or clear them. Further cases compare the block with a plain sliding mean, feed
 * non-finite powers, try refused settings that must leave the state intact, and check the
 * not-ready reason and the constructor's defaults.
 */
#include "WindowIntegratorBlock.h"

#include "BlockTestRig.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr const char* kExponent = "F26B1A06";
constexpr const char* kWindow = "41195FAF";
constexpr const char* kResolution = "A000DE47";
constexpr const char* kMaxWindow = "01BE60D4";

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class WindowIntegratorTest : public ::testing::Test
{
protected:
    // The modes set the time resolution first, then the maximum, exponent and window.
    void configure(double resolution, double window, double exponent, double maxWindow = 0.0)
    {
        // The resolution goes first because a window is judged against the resolution already set:
        // with S = 2, a window of 1 or 1.6 is refused.
        block.SetDataParm(kResolution, resolution);
        block.SetDataParm(kMaxWindow, maxWindow);
        block.SetDataParm(kExponent, exponent);
        block.SetDataParm(kWindow, window);
    }

    std::vector<double> run(const std::vector<double>& inputs)
    {
        std::vector<double> outputs;
        for (double x : inputs)
            outputs.push_back(rig.Run(x));
        return outputs;
    }

    // The 48000.0 matches the 48 kHz the RMS test assumes; block refers into the rig, so the tests
    // set and query the block under test directly.
    BlockTestRig<SRCA597C20> rig{1, 48000.0};
    SRCA597C20& block = rig.block;
};

TEST_F(WindowIntegratorTest, FillsTheWindowFromAStartOfZeros)
{
    configure(1.0, 3.0, 1.0);
    rig.Start();
    const std::vector<double> y = run({1.0, 2.0, 3.0, 4.0});
    // With S = 1 and W = 3, the first mean is (0 + 0 + 1) / 3; then (0 + 1 + 2) / 3 = 1, (1 + 2 +
    // 3) / 3 = 2 and (2 + 3 + 4) / 3 = 3.
    EXPECT_DOUBLE_EQ(y[0], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(y[1], 1.0);
    EXPECT_DOUBLE_EQ(y[2], 2.0);
    EXPECT_DOUBLE_EQ(y[3], 3.0);
}

TEST_F(WindowIntegratorTest, HoldsTheMeanBetweenSteps)
{
    configure(4.0, 8.0, 1.0);
    rig.Start();
    const std::vector<double> y = run({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    // Steps of 4 end at the 4th, 8th and 12th executions, giving 4 / 8 = 0.5, (4 + 8) / 8 = 1.5
    // and (8 + 12) / 8 = 2.5; each is held until the next step ends, and the output is 0 before
    // the first step ends.
    EXPECT_EQ(y, (std::vector<double>{0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1.5, 1.5, 1.5, 1.5, 2.5}));
}

TEST_F(WindowIntegratorTest, ExponentTwoGivesTheRootMeanSquare)
{
    configure(1.0, 480.0, 2.0); // 10 ms: a whole number of periods of 1 kHz at 48 kHz
    rig.Start();
    double y = 0.0;
    // 960 executions fill the 480-long window twice, so the last output covers exactly ten whole
    // periods, whose root mean square is the amplitude over √2.
    for (int n = 0; n < 960; ++n)
        y = rig.Run(-0.8 * std::sin(2.0 * std::numbers::pi * 1000.0 * n / 48000.0));
    EXPECT_NEAR(y, 0.8 / std::numbers::sqrt2, 1e-12);
}

// --- Against a plain sliding mean ---

struct WindowCase
{
    std::string name;
    int resolution;
    int window;
    double exponent;
    int executions;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowIntegratorReferenceTest : public WindowIntegratorTest, public ::testing::WithParamInterface<WindowCase>
{
};

// The reference forms each mean from scratch: at the end of every step, the
// p-th root of the mean of |x|^p over the newest round(W / S) * S executions
// (none before the start counts but as 0); in between it holds.
TEST_P(WindowIntegratorReferenceTest, MatchesAPlainSlidingMean)
{
    const WindowCase& c = GetParam();
    configure(c.resolution, c.window, c.exponent);
    rig.Start();
    // For example, W = 10 and S = 3 give floor(3.33 + 0.5) = 3 steps, a span of 9 executions.
    const int span = static_cast<int>(std::floor(static_cast<double>(c.window) / c.resolution + 0.5)) * c.resolution;
    // A fixed seed, so every run feeds the same noise.
    std::mt19937 random(17);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::vector<double> powers;
    double held = 0.0;
    for (int n = 0; n < c.executions; ++n)
    {
        const double x = noise(random);
        powers.push_back(std::pow(std::fabs(x), c.exponent));
        const double y = rig.Run(x);
        if ((n + 1) % c.resolution == 0)
        {
            double sum = 0.0;
            // Counts down from the newest power; k >= 0 stops at the start, so executions before
            // it add nothing while the division still uses the whole span.
            for (int k = n; k > n - span && k >= 0; --k)
                sum += powers[static_cast<std::size_t>(k)];
            held = std::pow(sum / span, 1.0 / c.exponent);
        }
        // The tolerance is relative to the held value, plus an absolute 1e-12 for outputs near 0.
        ASSERT_NEAR(y, held, 1e-12 * (1.0 + held)) << "execution " << n;
    }
}

// 17640 / 735 gives exactly 24 steps and 132300 / 2205 gives exactly 60, so no rounding applies in
// those cases; the small cases include windows that do round.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowIntegratorReferenceTest,
    ::testing::Values(WindowCase{"EveryExecutionMeanOfMagnitudes", 1, 3, 1.0, 200},
                      WindowCase{"StepsOfFourRms", 4, 8, 2.0, 200},
                      WindowCase{"WindowRoundedToWholeSteps", 3, 10, 1.0, 200},
                      WindowCase{"OtherExponent", 2, 12, 1.5, 200},
                      WindowCase{"MomentaryAt44100", 735, 17640, 1.0, 20000},
                      WindowCase{"ShortTermStepsAt44100", 2205, 132300, 1.0, 30000}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// --- Changing the window while running ---

TEST_F(WindowIntegratorTest, ShorterAndLongerWindowsWithinTheMaximumTakeEffectAtOnce)
{
    // M = 8 lets up to 8 steps stay kept while the window changes.
    configure(1.0, 8.0, 1.0, 8.0);
    rig.Start();
    run({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    block.SetDataParm(kWindow, 4.0);
    // Shrinking to 4 at once uses only the newest four, 8 to 11.
    EXPECT_DOUBLE_EQ(rig.Run(11.0), (8.0 + 9 + 10 + 11) / 4);
    block.SetDataParm(kWindow, 8.0);
    // Growing back reads 5 to 8 from the kept history; the history length stays at the maximum.
    EXPECT_DOUBLE_EQ(rig.Run(12.0), (5.0 + 6 + 7 + 8 + 9 + 10 + 11 + 12) / 8);
    EXPECT_EQ(block.GetHistoryLength(), 8);
}

TEST_F(WindowIntegratorTest, WindowBeyondTheMaximumStartsEmpty)
{
    configure(1.0, 4.0, 1.0, 8.0);
    rig.Start();
    run({1, 2, 3, 4, 5, 6});
    // 10 exceeds the maximum of 8, so the history grows to 10 steps and starts empty, and the mean
    // is 10 / 10.
    block.SetDataParm(kWindow, 10.0);
    EXPECT_DOUBLE_EQ(rig.Run(10.0), 1.0); // 10 over a window of 10 zeros
    EXPECT_EQ(block.GetHistoryLength(), 10);
}

TEST_F(WindowIntegratorTest, LargerMaximumKeepsTheNewestSteps)
{
    configure(1.0, 4.0, 1.0, 4.0);
    block.GetDataParmRegistry().SetChangedOnly(true); // the resolution would clear the window again
    rig.Start();
    run({1, 2, 3, 4, 5, 6});
    // Raising the maximum keeps the 4 newest steps, 3 to 6; the window is then raised so that it
    // uses them.
    block.SetDataParm(kMaxWindow, 6.0);
    block.SetDataParm(kWindow, 6.0);
    EXPECT_DOUBLE_EQ(rig.Run(7.0), (0.0 + 3 + 4 + 5 + 6 + 7) / 6); // the step before 3 was never kept
    // One execution later, 3 to 8 fill all six steps.
    EXPECT_DOUBLE_EQ(rig.Run(8.0), (3.0 + 4 + 5 + 6 + 7 + 8) / 6);
}

TEST_F(WindowIntegratorTest, NewTimeResolutionClearsTheWindow)
{
    configure(1.0, 4.0, 1.0, 4.0);
    rig.Start();
    run({4, 4, 4, 4});
    // The new resolution empties the window and the held output falls to 0: the first execution
    // ends no step, the second gives 8 / 4 = 2, which is held, and the fourth gives 16 / 4 = 4.
    block.SetDataParm(kResolution, 2.0);
    EXPECT_EQ(run({4, 4, 4, 4}), (std::vector<double>{0.0, 2.0, 2.0, 4.0}));
}

TEST_F(WindowIntegratorTest, StartEmptiesTheWindowAndKeepsTheLengths)
{
    configure(2.0, 6.0, 1.0, 10.0);
    rig.Start();
    run({9, 9, 9, 9, 9});
    rig.Stop();
    rig.Start();
    // After the restart, the first execution falls mid-step and gives 0; the second ends a step
    // with 6 over a window of 6.
    EXPECT_EQ(run({3, 3}), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(block.GetWindowLength(), 6);
    EXPECT_EQ(block.GetMaxWindowLength(), 10);
    EXPECT_EQ(block.GetTimeResolution(), 2);
}

// 1e16 + 1 rounds to 1e16, so taking both out again would leave -1.
TEST_F(WindowIntegratorTest, RunningSumNeverGoesBelowZero)
{
    configure(1.0, 2.0, 1.0);
    rig.Start();
    // With W = 2, after the three zeros both large values have left the window; without the floor
    // at zero the sum would be -1.
    EXPECT_EQ(run({1e16, 1.0, 0.0, 0.0, 0.0}).back(), 0.0);
}

// --- Values that must not reach the running sum ---

struct BadInputCase
{
    std::string name;
    double input;
    double exponent;
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowIntegratorBadInputTest : public WindowIntegratorTest, public ::testing::WithParamInterface<BadInputCase>
{
};

// A value whose power is not finite counts as 0, and once it has left the
// window the mean is exact again; it never stays in the sum.
TEST_P(WindowIntegratorBadInputTest, CountsAsSilence)
{
    configure(1.0, 4.0, GetParam().exponent);
    rig.Start();
    run({1, 1, 1, 1});
    // The bad value counts as 0, giving (1 + 1 + 1 + 0) / 4 = 0.75 before the root; the six ones
    // that follow push it out, and the mean is exactly 1 again.
    EXPECT_DOUBLE_EQ(rig.Run(GetParam().input), std::pow(0.75, 1.0 / GetParam().exponent));
    const std::vector<double> y = run({1, 1, 1, 1, 1, 1});
    for (double v : y)
        EXPECT_TRUE(std::isfinite(v)) << v;
    EXPECT_DOUBLE_EQ(y.back(), 1.0);
}

// 1e200 squared and 1e200 to the power 1.7 both exceed the largest double, so their powers are
// infinite though the inputs are finite.
INSTANTIATE_TEST_SUITE_P(Inputs, WindowIntegratorBadInputTest,
                         ::testing::Values(BadInputCase{"NaN", kNaN, 1.0}, BadInputCase{"Infinity", kInfinity, 1.0},
                                           BadInputCase{"MinusInfinity", -kInfinity, 2.0},
                                           BadInputCase{"SquareOverflows", 1e200, 2.0},
                                           BadInputCase{"PowerOverflows", 1e200, 1.7}),
                         [](const ::testing::TestParamInfo<BadInputCase>& info) { return info.param.name; });

// --- Refused settings ---

class WindowIntegratorSettingTest : public WindowIntegratorTest, public ::testing::WithParamInterface<ParameterCase>
{
};

// A running block with S = 2, W = 6, M = 12, p = 1; a refused setting must
// leave its settings and its window exactly as they were.
TEST_P(WindowIntegratorSettingTest, RefusesAndKeepsItsState)
{
    configure(2.0, 6.0, 1.0, 12.0);
    rig.Start();
    // Two steps of 12 have ended by now, and 24 / 6 = 4 is held.
    run({6, 6, 6, 6});
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(GetParam().parameter, GetParam().value()); }),
              GetParam().expectedError);
    EXPECT_EQ(block.GetTimeResolution(), 2);
    EXPECT_EQ(block.GetWindowLength(), 6);
    EXPECT_EQ(block.GetMaxWindowLength(), 12);
    // The next execution holds 4, and the one after it ends a step with 36 / 6 = 6, which shows
    // the window was not cleared by the refusal.
    EXPECT_EQ(run({6, 6}), (std::vector<double>{4.0, 6.0}));
}

// Windows refused outright share one error, distinct from the one for windows below the
// resolution; each parameter has its own error for a bad value, and the exponent has another for
// being set while started.
INSTANTIATE_TEST_SUITE_P(
    Settings, WindowIntegratorSettingTest,
    ::testing::Values(
        ParameterCase{"WindowRoundingToZero", kWindow, numberValue(0.4), "79127607"},
        ParameterCase{"WindowJustBelowOne", kWindow, numberValue(0.9), "79127607"},
        ParameterCase{"NegativeWindow", kWindow, numberValue(-6.0), "79127607"},
        ParameterCase{"WindowBelowTheResolution", kWindow, numberValue(1.0), "6542E758"},
        ParameterCase{"WindowJustBelowTheResolution", kWindow, numberValue(1.6), "6542E758"},
        ParameterCase{"WindowNaN", kWindow, numberValue(kNaN), "79127607"},
        ParameterCase{"WindowBeyond32Bits", kWindow, numberValue(3e9), "79127607"},
        ParameterCase{"WindowAsText", kWindow, [] { return std::make_unique<SRDataObject>("6"); }, "79127607"},
        ParameterCase{"WindowWithoutElements", kWindow, [] { return numberList({}); }, "79127607"},
        ParameterCase{"ResolutionZero", kResolution, numberValue(0.0), "ED2D7AE8"},
        ParameterCase{"ResolutionJustBelowOne", kResolution, numberValue(0.7), "ED2D7AE8"},
        ParameterCase{"ResolutionNaN", kResolution, numberValue(kNaN), "ED2D7AE8"},
        ParameterCase{"ResolutionInfinite", kResolution, numberValue(kInfinity), "ED2D7AE8"},
        // Above twice the window no whole step fits in it: the mean would divide by zero.
        ParameterCase{"ResolutionAboveTwiceTheWindow", kResolution, numberValue(13.0), "6542E758"},
        ParameterCase{"MaximumBelowZero", kMaxWindow, numberValue(-1.0), "AE67B3A9"},
        ParameterCase{"MaximumJustBelowZero", kMaxWindow, numberValue(-0.2), "AE67B3A9"},
        ParameterCase{"MaximumNaN", kMaxWindow, numberValue(kNaN), "AE67B3A9"},
        ParameterCase{"MaximumAsText", kMaxWindow, [] { return textList({"12"}); }, "AE67B3A9"},
        ParameterCase{"ExponentWhileStarted", kExponent, numberValue(1.0), "F93CA991"}),
    caseName);

TEST_F(WindowIntegratorTest, ResolutionUpToTwiceTheWindowKeepsOneStep)
{
    configure(1.0, 6.0, 1.0);
    block.SetDataParm(kResolution, 12.0); // 6 / 12 rounds to one step of 12
    EXPECT_EQ(block.GetStepsInWindow(), 1);
    rig.Start();
    std::vector<double> y = run(std::vector<double>(12, 3.0));
    // Twelve executions of 3 fill the single step: 36 / 12 = 3.
    EXPECT_EQ(y.back(), 3.0);
}

TEST_F(WindowIntegratorTest, ExponentOnlyOutsideAStream)
{
    configure(1.0, 2.0, 1.0);
    // Zero, negative and NaN exponents are refused even before a start.
    for (double p : {0.0, -1.0, kNaN})
        EXPECT_EQ(ThrownText([&] { block.SetDataParm(kExponent, p); }), "3D7C112E") << p;
    block.SetDataParm(kExponent, 2.0);
    rig.Start();
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(kExponent, 1.0); }), "F93CA991");
    rig.Stop();
    // Once stopped, the exponent may change again; an empty text means nothing was thrown.
    EXPECT_EQ(ThrownText([&] { block.SetDataParm(kExponent, 1.0); }), "");
}

TEST_F(WindowIntegratorTest, NotReadyUntilTheWindowIsSet)
{
    EXPECT_STREQ(block.GetNotReadyReason(), "The window-length has not been set.");
    // The rig's preparation steps run before CheckBlocksReady, which puts the block's reason into
    // its message.
    rig.aux.PrepareBlocks();
    rig.aux.ConfirmSampleRates();
    EXPECT_EQ(ThrownText([&] { rig.aux.CheckBlocksReady(0); }),
              "Block under-test is not ready because: The window-length has not been set.");
    block.SetDataParm(kWindow, 1.0);
    EXPECT_EQ(block.GetNotReadyReason(), nullptr);
}

TEST(WindowIntegratorConstruction, TakesExactlyOneInputAndOutput)
{
    // Two inputs and two outputs are refused at construction.
    EXPECT_EQ(ThrownText([] { SRCA597C20 block(makeRecord(2, 2)); }),
              "Number of input/output channels out of range.");
    SRCA597C20 block(makeRecord(1, 1));
    // Before any setting, the exponent is 2, the resolution is 1 with an update order of 1, and
    // the maximum is 0.
    EXPECT_EQ(block.GetDataParm(kExponent)->Doubles()[0], 2.0);
    EXPECT_EQ(block.GetParmProperty(kResolution, "UpdateOrder")->Doubles()[0], 1.0);
    EXPECT_EQ(block.GetTimeResolution(), 1);
    EXPECT_EQ(block.GetMaxWindowLength(), 0);
}
} // namespace
