// The correction plan's gain search over curves of limited loudness given here: the step it
// bisects in, the least gain that reaches the goal, and at the edge of what the limiter gives, the
// least gain that comes within 0.1 LU of the loudest output, so that the output never falls as the
// goal rises.
#include "GainSearch.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using bkloudness::GainSearchResult;
using bkloudness::searchGain;

class Curve final : public bkloudness::LimitedLoudness {
public:
    explicit Curve(std::function<double(double)> lufs) : lufs_(std::move(lufs)) {}

    double lufsAt(double gainDb) noexcept override
    {
        ++calls;
        return lufs_(gainDb);
    }

    double operator()(double gainDb) const { return lufs_(gainDb); }

    int calls = 0;

private:
    std::function<double(double)> lufs_;
};

GainSearchResult search(Curve& curve, double fromDb, double toDb, double goalLufs)
{
    return searchGain(curve, fromDb, curve(fromDb), toDb, goalLufs);
}

// Rises 0.8 LU per dB from -20 LUFS at 0 dB.
double rising(double g)
{
    return -20.0 + 0.8 * g;
}

// Approaches -10 LUFS: each further dB of gain gives less loudness.
double saturating(double g)
{
    return -10.0 - 5.0 * std::exp(-g / 3.0);
}

// Loudest (-10 LUFS) at 8 dB; more gain lets quiet passages through the gate and loses loudness.
double peaked(double g)
{
    return -10.0 - 0.1 * (g - 8.0) * (g - 8.0);
}

// A first hump of -16 LUFS at 4 dB, a dip, then a climb to -4 LUFS.
double humped(double g)
{
    return g <= 4.0 ? -20.0 + g : g <= 8.0 ? -16.0 - (g - 4.0) : -20.0 + 2.0 * (g - 8.0);
}

// A full-scale tone: the limited loudness does not grow at all.
double flat(double)
{
    return -3.0;
}

struct SearchCase : mivotest::NamedCase {
    double (*curve)(double);
    double fromDb;
    double toDb;
    double goalLufs;
    double expectedGainDb;
    double expectedLowDb;     // the step bisected in
    double expectedHighDb;
    bool aimsAtGoal;
    double expectedAimLufs;
};

class GainSearchCases : public testing::TestWithParam<SearchCase> {};

TEST_P(GainSearchCases, FindsTheLeastGainReachingItsAimWithinTheRightStep)
{
    const SearchCase& c = GetParam();
    Curve curve(c.curve);
    const GainSearchResult r = search(curve, c.fromDb, c.toDb, c.goalLufs);
    EXPECT_EQ(r.aimsAtGoal, c.aimsAtGoal);
    EXPECT_NEAR(r.aimLufs, c.expectedAimLufs, 1e-9);
    EXPECT_DOUBLE_EQ(r.bracketLowDb, c.expectedLowDb);
    EXPECT_DOUBLE_EQ(r.bracketHighDb, c.expectedHighDb);
    // The gain reaches the aim at or just above where it is first reached: its output no more
    // than the resolution above the aim (where the curve is flat, up to some 0.03 dB higher).
    EXPECT_GE(curve(r.gainDb), r.aimLufs);
    EXPECT_GE(r.gainDb, c.expectedGainDb - 1e-9);
    EXPECT_NEAR(r.gainDb, c.expectedGainDb, 0.05);
    if (r.gainDb > c.fromDb) {
        EXPECT_LE(curve(r.gainDb), r.aimLufs + bkloudness::outputResolutionLu + 1e-12);
    }
}

const double unreachedAim = saturating(20.0) - bkloudness::edgeToleranceLu;
// Where the saturating curve comes within 0.1 LU of its loudest step (20 dB): 5 e^(-g/3) = 0.1 + 5 e^(-20/3).
const double nearLoudestGain = -3.0 * std::log((0.1 + 5.0 * std::exp(-20.0 / 3.0)) / 5.0);

INSTANTIATE_TEST_SUITE_P(
    Curves, GainSearchCases,
    testing::Values(
        // -20 + 0.8 g = -17.8 at g = 2.75.
        SearchCase{{"RisingCurveCrossesWithinTheThirdStep"}, rising, 0.0, 20.0, -17.8, 2.75, 2.0, 3.0, true, -17.8},
        // The first hump reaches -16.5 LUFS at 3.5 dB; the climb after the dip would reach it at 9.75 dB.
        SearchCase{{"FirstCrossingOfACurveThatDipsAndRisesAgain"}, humped, 0.0, 20.0, -16.5, 3.5, 3.0, 4.0, true, -16.5},
        SearchCase{{"UnreachableGoalTakesTheLeastGainNearTheLoudest"}, saturating, 0.0, 20.0, -9.0, nearLoudestGain, 11.0, 12.0, false,
                   unreachedAim},
        // Reachable, but only in the last 0.1 LU below the loudest output: the aim is the same as
        // for a goal beyond it, so that a higher goal does not give a quieter output.
        SearchCase{{"GoalWithinTheEdgeOfTheLoudestAimsBelowIt"}, saturating, 0.0, 20.0, -10.05, nearLoudestGain, 11.0, 12.0, false,
                   unreachedAim},
        // The curve is -10.1 LUFS at 7 dB and 9 dB: the lower one, on a step.
        SearchCase{{"PeakedCurveStopsBeforeItsPeak"}, peaked, 0.0, 20.0, -5.0, 7.0, 6.0, 7.0, false, -10.1},
        SearchCase{{"FlatCurveGetsNoDrive"}, flat, 4.0, 24.0, 0.0, 4.0, 4.0, 4.0, false, -3.1},
        // A range shorter than a step is one step: -20 + 0.8 g = -19.8 at 0.25 dB, and 0.4 dB gives 0.12 LU more.
        SearchCase{{"RangeShorterThanAStepIsOneStep"}, rising, 0.0, 0.4, -19.8, 0.25, 0.0, 0.4, true, -19.8},
        // The range is cut at 5 dB: the loudest there is -16 LUFS, and -16.1 LUFS is reached at 4.875 dB.
        SearchCase{{"CutRangeAimsBelowItsOwnLoudest"}, rising, 0.0, 5.0, -10.0, 4.875, 4.0, 5.0, false, -16.1}),
    mivotest::CaseName());

TEST(GainSearch, StopsScanningOnceAStepIsWellAboveTheGoal)
{
    Curve curve(rising);
    search(curve, 0.0, 20.0, -17.8);
    // Steps 1 to 3 (3 dB gives -17.6, 0.2 LU above the goal), then on a straight line one run
    // within the step lands on the goal.
    EXPECT_EQ(curve.calls, 3 + 1);
}

// Within the step the search takes a few runs of the model where halving the step takes ten.
TEST(GainSearch, FinishesWithinAStepInFewRuns)
{
    for (double goal : {-10.2, -10.5, -11.0, -12.0}) {
        Curve curve(saturating);
        search(curve, 0.0, 20.0, goal);
        EXPECT_LE(curve.calls, 20 + 5) << "goal " << goal;
    }
}

TEST(GainSearch, ScansTheWholeRangeForTheLoudestWhenTheGoalIsNotWellBelowIt)
{
    Curve curve(flat);
    search(curve, 0.0, 20.0, 0.0);
    EXPECT_EQ(curve.calls, 20);
}

// Goals in 0.05 LU steps from well below to well above each curve's loudest output: neither the
// output nor the gain may fall as the goal rises.
TEST(GainSearch, OutputNeverFallsAsTheGoalRises)
{
    for (double (*lufs)(double) : {rising, saturating, peaked, humped, flat}) {
        Curve curve(lufs);
        double lastOutput = -std::numeric_limits<double>::infinity(), lastGain = 0.0;
        for (double goal = -22.0; goal <= 0.0; goal += 0.05) {
            const GainSearchResult r = search(curve, 0.0, 20.0, goal);
            const double output = curve(r.gainDb);
            // The bisection leaves the output up to its resolution times the slope above the aim.
            EXPECT_GE(output, lastOutput - 0.01) << "goal " << goal;
            EXPECT_GE(r.gainDb, lastGain - bkloudness::gainResolutionDb) << "goal " << goal;
            EXPECT_LE(r.aimLufs, goal);
            lastOutput = std::max(lastOutput, output);
            lastGain = std::max(lastGain, r.gainDb);
        }
    }
}

} // namespace
