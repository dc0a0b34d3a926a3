// The correction plan's gain search over curves of limited loudness given here: the step it
// bisects in, the least gain that reaches the goal, and at the edge of what the limiter gives, the
// least gain that comes within 0.1 LU of the loudest output while more drive still buys loudness,
// so that the output never falls as the goal rises; and on any curve (steps, -inf, NaN) it ends
// within its bound of runs.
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

// Rises 1 LU per dB up to 5 dB, then creeps up 0.09 LU per dB: the plateau starts at 5 dB.
double creeping(double g)
{
    return g <= 5.0 ? -20.0 + g : -15.0 + 0.09 * (g - 5.0);
}

// Nothing passes the gates below 3 dB (-inf), then rises 1 LU per dB from -17 LUFS.
double silentBelow3dB(double g)
{
    return g < 3.0 ? -std::numeric_limits<double>::infinity() : -20.0 + g;
}

// The model reads NaN below 3 dB, then as silentBelow3dB.
double nanBelow3dB(double g)
{
    return g < 3.0 ? std::numeric_limits<double>::quiet_NaN() : -20.0 + g;
}

double nanEverywhere(double)
{
    return std::numeric_limits<double>::quiet_NaN();
}

// Steps of 0.6 LU every 0.37 dB, flat between: false position on it keeps landing on one side.
double stairs(double g)
{
    return -20.0 + 0.6 * std::floor(g / 0.37);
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
    bool continuous = true;   // the output at the gain lies within the resolution above the aim
};

class GainSearchCases : public testing::TestWithParam<SearchCase> {};

TEST_P(GainSearchCases, FindsTheLeastGainReachingItsAimWithinTheRightStep)
{
    const SearchCase& c = GetParam();
    Curve curve(c.curve);
    const GainSearchResult r = search(curve, c.fromDb, c.toDb, c.goalLufs);
    EXPECT_EQ(r.aimsAtGoal, c.aimsAtGoal);
    if (std::isfinite(c.expectedAimLufs)) {
        EXPECT_NEAR(r.aimLufs, c.expectedAimLufs, 1e-9);
        EXPECT_GE(curve(r.gainDb), r.aimLufs);
    } else {
        EXPECT_EQ(r.aimLufs, c.expectedAimLufs);
    }
    EXPECT_DOUBLE_EQ(r.bracketLowDb, c.expectedLowDb);
    EXPECT_DOUBLE_EQ(r.bracketHighDb, c.expectedHighDb);
    // The gain reaches the aim at or just above where it is first reached: its output no more
    // than the resolution above the aim (where the curve is flat, up to some 0.03 dB higher).
    EXPECT_GE(r.gainDb, c.expectedGainDb - 1e-9);
    EXPECT_NEAR(r.gainDb, c.expectedGainDb, 0.05);
    if (r.gainDb > c.fromDb && c.continuous) {
        // The search ends within the output resolution of the aim (the coarser one where the aim
        // is the edge below the loudest), or with the gain known to its resolution: on these
        // curves' slopes (up to 2 LU per dB), 0.002 LU.
        const double resolution = r.aimsAtGoal ? bkloudness::outputResolutionLu : bkloudness::edgeResolutionLu;
        EXPECT_LE(curve(r.gainDb), r.aimLufs + std::max(resolution, 2.0 * bkloudness::gainResolutionDb) + 1e-12);
    }
    EXPECT_EQ(r.runs, curve.calls);
    EXPECT_LE(curve.calls, bkloudness::largestSearchRuns);
}

// The saturating curve's steps gain 5 (e^(1/3) - 1) e^(-g/3) LU: 0.1 or more up to the step at
// 8 dB, less from 9 dB. Its loudest output that more drive still buys is at 8 dB, and the aim
// 0.1 LU below it is reached where 5 e^(-g/3) = 0.1 + 5 e^(-8/3).
const double unreachedAim = saturating(8.0) - bkloudness::edgeToleranceLu;
const double nearLoudestGain = -3.0 * std::log((0.1 + 5.0 * std::exp(-8.0 / 3.0)) / 5.0);

INSTANTIATE_TEST_SUITE_P(
    Curves, GainSearchCases,
    testing::Values(
        // -20 + 0.8 g = -17.8 at g = 2.75.
        SearchCase{{"RisingCurveCrossesWithinTheThirdStep"}, rising, 0.0, 20.0, -17.8, 2.75, 2.0, 3.0, true, -17.8},
        // The first hump reaches -16.5 LUFS at 3.5 dB; the climb after the dip would reach it at 9.75 dB.
        SearchCase{{"FirstCrossingOfACurveThatDipsAndRisesAgain"}, humped, 0.0, 20.0, -16.5, 3.5, 3.0, 4.0, true, -16.5},
        SearchCase{{"UnreachableGoalTakesTheLeastGainNearTheLoudest"}, saturating, 0.0, 20.0, -9.0, nearLoudestGain, 7.0, 8.0, false,
                   unreachedAim},
        // Reachable, but only in the last 0.1 LU below the loudest output: the aim is the same as
        // for a goal beyond it, so that a higher goal does not give a quieter output.
        SearchCase{{"GoalWithinTheEdgeOfTheLoudestAimsBelowIt"}, saturating, 0.0, 20.0, -10.3, nearLoudestGain, 7.0, 8.0, false,
                   unreachedAim},
        // The output grows by the last tenths of a LU only for many dB more: -10.3 LUFS lies at
        // 20 dB, beyond the plateau that starts at 5 dB; the aim is 0.1 LU below -15 LUFS.
        SearchCase{{"CreepingCurveStopsWhereTheSlopeFallsUnderATenthPerDb"}, creeping, 0.0, 20.0, -10.3, 4.9, 4.0, 5.0, false, -15.1},
        // A dip does not count, but the steep climb after it does: the loudest is +4 LUFS at 20 dB.
        SearchCase{{"SteepClimbAfterADipCounts"}, humped, 0.0, 20.0, 10.0, 19.95, 19.0, 20.0, false, 3.9},
        // The step from 2 dB (-inf) to 3 dB (-17 LUFS): the least gain is where the curve jumps.
        SearchCase{{"MinusInfinityAtTheLowEndOfTheBracket"}, silentBelow3dB, 0.0, 20.0, -17.5, 3.0, 2.0, 3.0, true, -17.5, false},
        SearchCase{{"NanAtTheLowEndOfTheBracket"}, nanBelow3dB, 0.0, 20.0, -17.5, 3.0, 2.0, 3.0, true, -17.5, false},
        // Nothing reads a loudness: the gain stays where the range starts.
        SearchCase{{"NanEverywhereKeepsTheStart"}, nanEverywhere, 2.0, 20.0, -20.0, 2.0, 2.0, 2.0, false,
                   -std::numeric_limits<double>::infinity(), false},
        // -19.4 LUFS from 0.37 dB: the least gain reaching -19.5 LUFS is that edge.
        SearchCase{{"StairsFindTheEdgeOfTheirStep"}, stairs, 0.0, 20.0, -19.5, 0.37, 0.0, 1.0, true, -19.5, false},
        // The range starts off the grid: the steps are the grid's whole dB (6, 7, 8), not 5.3 + k.
        SearchCase{{"StepsStayOnTheGridWhateverTheStart"}, rising, 5.3, 20.0, -13.9, 7.625, 7.0, 8.0, true, -13.9},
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

// A step-shaped curve inside the bracket: false position alone took 57 runs on such a curve; with
// a halving after every step that does not halve the bracket it ends within its bound.
TEST(GainSearch, StepShapedCurveEndsWithinTheBoundOfAStep)
{
    for (double goal : {-19.5, -19.3, -18.9, -18.85}) {
        Curve curve(stairs);
        const GainSearchResult r = search(curve, 0.0, 20.0, goal);
        ASSERT_EQ(r.bracketLowDb, 0.0) << "goal " << goal;
        // One step of the scan, then the runs within it.
        EXPECT_LE(curve.calls, 1 + bkloudness::largestRunsWithinStep) << "goal " << goal;
        EXPECT_NEAR(r.gainDb, 0.37 * std::ceil((goal + 20.0) / 0.6 - 1e-9), bkloudness::gainResolutionDb) << "goal " << goal;
    }
}

// The plan's ranges: the start is where the limiter starts acting (fixed for a programme), the
// end 20 dB above the gain that ignores the limiter, which moves with the goal (here the curves'
// unlimited output is -20 LUFS + the gain, so that gain is goal + 20 dB).
double rangeEnd(double goal)
{
    return goal + 20.0 + bkloudness::largestMakeUpDb;
}

using CurveFunction = double (*)(double);
const CurveFunction allCurves[] = {rising, saturating, peaked, humped, flat, creeping, silentBelow3dB, nanBelow3dB, nanEverywhere, stairs};

// Goals in 0.05 LU steps from well below to well above each curve's loudest output, from several
// starts: neither the output nor the gain may fall as the goal rises, and every search ends
// within its bound of runs.
TEST(GainSearch, OutputNeverFallsAsTheGoalRises)
{
    for (const CurveFunction& lufs : allCurves) {
        for (double from : {-3.7, 0.0, 2.5}) {
            Curve curve(lufs);
            double lastOutput = -std::numeric_limits<double>::infinity(), lastGain = from;
            for (double goal = -22.0; goal <= 0.0; goal += 0.05) {
                curve.calls = 0;
                const GainSearchResult r = search(curve, from, std::max(from, rangeEnd(goal)), goal);
                EXPECT_LE(curve.calls, bkloudness::largestSearchRuns) << "goal " << goal << " from " << from;
                const double output = curve(r.gainDb);
                if (std::isnan(output))
                    continue;
                // The search leaves the output up to its resolution times the slope above the aim.
                EXPECT_GE(output, lastOutput - 0.01) << "goal " << goal << " from " << from << " curve " << (&lufs - allCurves);
                EXPECT_GE(r.gainDb, lastGain - bkloudness::gainResolutionDb) << "goal " << goal << " from " << from;
                EXPECT_LE(r.aimLufs, goal);
                EXPECT_EQ(r.aimsAtGoal, r.aimLufs == goal);
                lastOutput = std::max(lastOutput, output);
                lastGain = std::max(lastGain, r.gainDb);
            }
        }
    }
}

// Once a goal is out of reach (the search aims below it), every louder goal is too.
TEST(GainSearch, OutOfReachStaysOutOfReachForLouderGoals)
{
    for (CurveFunction lufs : allCurves) {
        Curve curve(lufs);
        bool outOfReach = false;
        for (double goal = -22.0; goal <= 0.0; goal += 0.05) {
            const GainSearchResult r = search(curve, 0.0, rangeEnd(goal), goal);
            if (outOfReach) {
                EXPECT_FALSE(r.aimsAtGoal) << "goal " << goal;
            }
            outOfReach = outOfReach || !r.aimsAtGoal;
        }
    }
}

} // namespace
