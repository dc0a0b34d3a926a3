// The correction plan's gain search over curves of limited loudness given here: the step it
// bisects in, the least gain that reaches the goal, and at the edge of what the limiter gives, the
// least gain giving the loudest output while more drive still buys loudness, found on a grid
// anchored at the range's start so that it moves neither with the goal nor with where the scan
// starts, and the output never falls as the goal rises; the range runs beyond 30 dB while the climb
// counts; and on any curve (steps, -inf, NaN) it ends within its bound of runs.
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
using bkloudness::scanStartDb;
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

GainSearchResult search(Curve& curve, double fromDb, double toDb, double goalLufs, double startDb)
{
    return searchGain(curve, fromDb, toDb, startDb, goalLufs);
}

// Rises 0.8 LU per dB from -20 LUFS at 0 dB.
double rising(double g)
{
    return -20.0 + 0.8 * g;
}

// Approaches -10 LUFS: each further dB of gain gives less loudness. A step of the grid from k - 1
// to k dB gains 5 (1 - e^(-1/3)) e^(-(k - 1)/3) LU: at least 0.08 up to the step at 9 dB.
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

// Rises 1 LU per dB up to 5 dB, then creeps up 0.07 LU per dB: the plateau starts at 5 dB.
double creeping(double g)
{
    return g <= 5.0 ? -20.0 + g : -15.0 + 0.07 * (g - 5.0);
}

// Two plateaus: rises 1 LU per dB up to 5 dB (-15 LUFS), creeps 0.03 LU per dB up to 12 dB, climbs
// 0.5 LU per dB up to 18 dB (-11.79 LUFS), then creeps again 0.03 LU per dB.
double twoPlateaus(double g)
{
    if (g <= 5.0)
        return -20.0 + g;
    if (g <= 12.0)
        return -15.0 + 0.03 * (g - 5.0);
    if (g <= 18.0)
        return -14.79 + 0.5 * (g - 12.0);
    return -11.79 + 0.03 * (g - 18.0);
}

// Rises 0.8 LU per dB from -40 LUFS up to 45 dB (-4 LUFS), then holds: a quiet programme under a few
// full-scale clicks, whose climb goes on far beyond 30 dB of drive.
double deepClimb(double g)
{
    return -40.0 + 0.8 * std::min(g, 45.0);
}

// Rises 0.8 LU per dB from -40 LUFS up to 35 dB, falls 1 LU over the next 2 dB, then climbs 2 LU per
// dB: beyond 30 dB two steps in a row that do not count end the range, so the climb after them is
// not reached.
double dipBeyondThirtyDb(double g)
{
    return g <= 35.0 ? -40.0 + 0.8 * g : g <= 37.0 ? -12.0 - 0.5 * (g - 35.0) : -13.0 + 2.0 * (g - 37.0);
}

// Rises 0.8 LU per dB from -40 LUFS up to 40 dB, 0.05 LU over the next dB, then 0.8 LU per dB again
// up to 45 dB (-4.75 LUFS), then holds: one step under the plateau's slope beyond 30 dB does not end
// the range.
double blipBeyondThirtyDb(double g)
{
    return g <= 40.0 ? -40.0 + 0.8 * g : g <= 41.0 ? -8.0 + 0.05 * (g - 40.0) : -7.95 + 0.8 * (std::min(g, 45.0) - 41.0);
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
    double startDb = 0.0;     // where the scan starts (scanStartDb of the open-loop gain in the plan)
};

class GainSearchCases : public testing::TestWithParam<SearchCase> {};

TEST_P(GainSearchCases, FindsTheLeastGainReachingItsAimWithinTheRightStep)
{
    const SearchCase& c = GetParam();
    Curve curve(c.curve);
    const GainSearchResult r = search(curve, c.fromDb, c.toDb, c.goalLufs, c.startDb);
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
        // The search ends within the output resolution of the aim, or with the gain known to its
        // resolution: on these curves' slopes (up to 2 LU per dB), 0.002 LU.
        EXPECT_LE(curve(r.gainDb), r.aimLufs + std::max(bkloudness::outputResolutionLu, 2.0 * bkloudness::gainResolutionDb) + 1e-12);
    }
    EXPECT_EQ(r.runs, curve.calls);
    EXPECT_LE(curve.calls, bkloudness::largestSearchRuns);
}

// Where saturating reaches `lufs`.
double saturatingGain(double lufs)
{
    return -3.0 * std::log((-10.0 - lufs) / 5.0);
}

const double minusInfinity = -std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Curves, GainSearchCases,
    testing::Values(
        // -20 + 0.8 g = -17.8 at g = 2.75.
        SearchCase{{"RisingCurveCrossesWithinTheThirdStep"}, rising, 0.0, 20.0, -17.8, 2.75, 2.0, 3.0, true, -17.8},
        // The first hump reaches -16.5 LUFS at 3.5 dB; the climb after the dip would reach it at 9.75 dB.
        SearchCase{{"FirstCrossingOfACurveThatDipsAndRisesAgain"}, humped, 0.0, 20.0, -16.5, 3.5, 3.0, 4.0, true, -16.5},
        // The last step that counts is at 9 dB: its output is the loudest, reached on the step.
        SearchCase{{"UnreachableGoalTakesTheLeastGainGivingTheLoudest"}, saturating, 0.0, 20.0, -9.0, 9.0, 8.0, 9.0, false, saturating(9.0)},
        // Just below the loudest output the goal is the aim.
        SearchCase{{"GoalJustBelowTheLoudestIsReached"}, saturating, 0.0, 20.0, saturating(9.0) - 0.02, saturatingGain(saturating(9.0) - 0.02),
                   8.0, 9.0, true, saturating(9.0) - 0.02},
        // The output grows by the last tenths of a LU only for many dB more: -14 LUFS lies at
        // 19.3 dB, beyond the plateau that starts at 5 dB.
        SearchCase{{"CreepingCurveStopsWhereTheSlopeFallsUnderThePlateauSlope"}, creeping, 0.0, 20.0, -14.0, 5.0, 4.0, 5.0, false, -15.0},
        // A dip does not count, but the steep climb after it does: the loudest is +4 LUFS at 20 dB.
        SearchCase{{"SteepClimbAfterADipCounts"}, humped, 0.0, 20.0, 10.0, 20.0, 19.0, 20.0, false, 4.0},
        // The climb after the first plateau counts: the loudest is at the second plateau's start.
        SearchCase{{"ClimbAfterAPlateauCounts"}, twoPlateaus, 0.0, 30.0, -5.0, 18.0, 17.0, 18.0, false, twoPlateaus(18.0), true, 6.0},
        // The step from 2 dB (-inf) to 3 dB (-17 LUFS): the least gain is where the curve jumps.
        SearchCase{{"MinusInfinityAtTheLowEndOfTheBracket"}, silentBelow3dB, 0.0, 20.0, -17.5, 3.0, 2.0, 3.0, true, -17.5, false},
        SearchCase{{"NanAtTheLowEndOfTheBracket"}, nanBelow3dB, 0.0, 20.0, -17.5, 3.0, 2.0, 3.0, true, -17.5, false},
        // Nothing reads a loudness: the gain stays where the range starts.
        SearchCase{{"NanEverywhereKeepsTheStart"}, nanEverywhere, 2.0, 20.0, -20.0, 2.0, 2.0, 2.0, false, minusInfinity, false},
        // -19.4 LUFS from 0.37 dB: the least gain reaching -19.5 LUFS is that edge.
        SearchCase{{"StairsFindTheEdgeOfTheirStep"}, stairs, 0.0, 20.0, -19.5, 0.37, 0.0, 1.0, true, -19.5, false},
        // The range starts off whole dB: the steps are 5.3 + k (6.3, 7.3, 8.3), wherever the scan starts.
        SearchCase{{"StepsAreAnchoredAtTheRangesStart"}, rising, 5.3, 20.0, -13.9, 7.625, 7.3, 8.3, true, -13.9, true, 7.9},
        // The curve is -10 LUFS at 8 dB, the last step that counts.
        SearchCase{{"PeakedCurveStopsAtItsPeak"}, peaked, 0.0, 20.0, -5.0, 8.0, 7.0, 8.0, false, -10.0},
        SearchCase{{"FlatCurveGetsNoDrive"}, flat, 4.0, 24.0, 0.0, 4.0, 4.0, 4.0, false, -3.0},
        // A range shorter than a step is one step: -20 + 0.8 g = -19.8 at 0.25 dB, and 0.4 dB gives 0.12 LU more.
        SearchCase{{"RangeShorterThanAStepIsOneStep"}, rising, 0.0, 0.4, -19.8, 0.25, 0.0, 0.4, true, -19.8},
        // The range is cut at 5 dB: the loudest there is -16 LUFS.
        SearchCase{{"CutRangeAimsAtItsOwnLoudest"}, rising, 0.0, 5.0, -10.0, 5.0, 4.0, 5.0, false, -16.0},
        // The scan's start (10 dB) already reaches the goal: a lower step may too, the whole grid is scanned.
        SearchCase{{"StartThatReachesTheGoalScansFromTheRangesStart"}, rising, 0.0, 20.0, -17.8, 2.75, 2.0, 3.0, true, -17.8, true, 10.0},
        // The scan starts at 6 dB, the step at or below 6.5 dB: the least gain above it.
        SearchCase{{"ScanFromTheStartFindsTheGoalAboveIt"}, saturating, 0.0, 20.0, -11.0, saturatingGain(-11.0), 4.0, 5.0, true, -11.0, true, 3.5},
        // Beyond 30 dB the range goes on while the climb counts: -10 LUFS at 37.5 dB is reached, ...
        SearchCase{{"GoalBeyondThirtyDbIsReached"}, deepClimb, 0.0, 100.0, -10.0, 37.5, 37.0, 38.0, true, -10.0, true, 30.0},
        // ... also where the scan would start beyond 30 dB (it starts at 30 dB and climbs), ...
        SearchCase{{"ScanStartingBeyondThirtyDbClimbsFromThirty"}, deepClimb, 0.0, 100.0, -6.0, 42.5, 42.0, 43.0, true, -6.0, true, 42.9},
        // ... and out of reach, the loudest is where the climb stops, at 45 dB.
        SearchCase{{"RangeEndsWhereTheClimbStopsBeyondThirtyDb"}, deepClimb, 0.0, 100.0, 0.0, 45.0, 44.0, 45.0, false, -4.0, true, 40.0},
        // Beyond 30 dB two steps in a row that do not count end the range: the climb after them is not reached ...
        SearchCase{{"DipBeyondThirtyDbEndsTheRange"}, dipBeyondThirtyDb, 0.0, 100.0, 0.0, 35.0, 34.0, 35.0, false, -12.0, true, 20.0},
        // ... one alone does not.
        SearchCase{{"OneStepUnderTheSlopeBeyondThirtyDbDoesNotEndTheRange"}, blipBeyondThirtyDb, 0.0, 100.0, 0.0, 45.0, 44.0, 45.0, false,
                   blipBeyondThirtyDb(45.0), true, 20.0},
        // A climb that never stops ends at the widest range, 100 dB above its start.
        SearchCase{{"EndlessClimbEndsAtTheWidestRange"}, rising, 0.0, 1000.0, 200.0, 100.0, 99.0, 100.0, false, 60.0, true, 50.0},
        // Max Boost (the range's end) cuts a climb beyond 30 dB.
        SearchCase{{"RangeEndCutsAClimbBeyondThirtyDb"}, deepClimb, 0.0, 38.5, 0.0, 38.5, 38.0, 38.5, false, deepClimb(38.5), true, 35.0}),
    mivotest::CaseName());

TEST(GainSearch, StopsScanningOnceAStepThatCountsReachesTheGoal)
{
    Curve curve(rising);
    search(curve, 0.0, 20.0, -17.8, 0.0);
    // Steps 0 to 3 (3 dB gives -17.6), then on a straight line one run within the step lands on
    // the goal.
    EXPECT_EQ(curve.calls, 4 + 1);
}

// Within the step the search takes a few runs of the model where halving the step takes ten.
TEST(GainSearch, FinishesWithinAStepInFewRuns)
{
    for (double goal : {-10.3, -10.5, -11.0, -12.0}) {
        Curve curve(saturating);
        search(curve, 0.0, 20.0, goal, 0.0);
        EXPECT_LE(curve.calls, 21 + 5) << "goal " << goal;
    }
}

TEST(GainSearch, RunsEveryStepOfTheGridOnceWhenTheGoalIsOutOfReach)
{
    for (double start : {0.0, 7.0, 20.0}) {
        Curve curve(flat);
        search(curve, 0.0, 20.0, 0.0, start);
        EXPECT_EQ(curve.calls, 21) << "start " << start;
    }
}

// Out of reach over a range wider than 30 dB: the 31 steps within 30 dB of its start, then each
// further step until two in a row have not counted, from any start; none where the climb stopped
// before 30 dB.
TEST(GainSearch, BeyondThirtyDbRunsStepsUntilTwoInARowDoNotCount)
{
    for (double start : {0.0, 12.0, 29.0, 31.0, 60.0}) {
        Curve flatCurve(flat);
        search(flatCurve, 0.0, 100.0, 0.0, start);
        EXPECT_EQ(flatCurve.calls, 31) << "start " << start;
        Curve deepCurve(deepClimb);
        const GainSearchResult r = search(deepCurve, 0.0, 100.0, 0.0, start);
        // Steps 0 to 45 count, 46 and 47 do not; the aim lies on the step at 45 dB.
        EXPECT_EQ(deepCurve.calls, 48) << "start " << start;
        EXPECT_EQ(r.runs, deepCurve.calls) << "start " << start;
    }
}

// A step-shaped curve inside the bracket: false position alone took 57 runs on such a curve; with
// a halving after every step that does not halve the bracket it ends within its bound.
TEST(GainSearch, StepShapedCurveEndsWithinTheBoundOfAStep)
{
    for (double goal : {-19.5, -19.3, -18.9, -18.85}) {
        Curve curve(stairs);
        const GainSearchResult r = search(curve, 0.0, 20.0, goal, 0.0);
        ASSERT_EQ(r.bracketLowDb, 0.0) << "goal " << goal;
        // Two steps of the scan, then the runs within the first.
        EXPECT_LE(curve.calls, 2 + bkloudness::largestRunsWithinStep) << "goal " << goal;
        EXPECT_NEAR(r.gainDb, 0.37 * std::ceil((goal + 20.0) / 0.6 - 1e-9), bkloudness::gainResolutionDb) << "goal " << goal;
    }
}

using CurveFunction = double (*)(double);
const CurveFunction allCurves[] = {rising,        saturating,     peaked,      humped,        flat,  creeping,  twoPlateaus,
                                   silentBelow3dB, nanBelow3dB,   nanEverywhere, stairs, deepClimb, dipBeyondThirtyDb, blipBeyondThirtyDb};

// The loudest output is the curve's and the range's: from any start of the scan and for any goal
// out of reach, the same.
TEST(GainSearch, LoudestOutputDependsNeitherOnTheStartNorOnTheGoal)
{
    for (const CurveFunction& lufs : allCurves) {
        for (double from : {-3.7, 0.0, 2.5}) {
          for (double span : {25.0, 70.0}) {
            Curve curve(lufs);
            const GainSearchResult first = search(curve, from, from + span, 400.0, from);
            for (double start : {from, from + 3.3, from + 11.0, from + 24.5, from + 33.0, from + 40.0, from + 80.0}) {
                for (double goal : {600.0, 900.0}) {
                    const GainSearchResult r = search(curve, from, from + span, goal, start);
                    EXPECT_FALSE(r.aimsAtGoal);
                    EXPECT_EQ(r.loudestLufs, first.loudestLufs) << "start " << start << " curve " << (&lufs - allCurves);
                    EXPECT_EQ(r.gainDb, first.gainDb) << "start " << start << " curve " << (&lufs - allCurves);
                }
            }
          }
        }
    }
}

// Goals in 0.05 LU steps from well below to well above each curve's loudest output, over ranges
// with several starts, the scan starting where the plan starts it (the curves' unlimited output is
// -20 LUFS + the gain, so the open-loop gain is goal + 20 dB): neither the output nor the gain may
// fall as the goal rises, and every search ends within its bound of runs. A gain where the curve
// reads nothing (NaN or -inf) gives no output: it reads below any output, and is taken only where
// nothing reads anything, at the range's start.
TEST(GainSearch, OutputNeverFallsAsTheGoalRises)
{
    for (const CurveFunction& lufs : allCurves) {
        for (double from : {-3.7, 0.0, 2.5}) {
            Curve curve(lufs);
            const double to = from + bkloudness::largestScanDb;
            double lastOutput = -std::numeric_limits<double>::infinity(), lastGain = from;
            for (double goal = -42.0; goal <= 0.0; goal += 0.05) {
                curve.calls = 0;
                const GainSearchResult r = search(curve, from, to, goal, scanStartDb(from, to, goal + 20.0));
                EXPECT_LE(curve.calls, bkloudness::largestSearchRuns) << "goal " << goal << " from " << from;
                const double read = curve(r.gainDb);
                const double output = std::isnan(read) ? -std::numeric_limits<double>::infinity() : read;
                // The search leaves the output up to its resolution times the slope above the aim.
                EXPECT_GE(output, lastOutput - 0.01) << "goal " << goal << " from " << from << " curve " << (&lufs - allCurves);
                EXPECT_GE(r.gainDb, lastGain - bkloudness::gainResolutionDb) << "goal " << goal << " from " << from;
                if (!std::isfinite(output)) {
                    EXPECT_EQ(r.gainDb, from) << "goal " << goal << " from " << from << " curve " << (&lufs - allCurves);
                }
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
        for (double goal = -42.0; goal <= 0.0; goal += 0.05) {
            const GainSearchResult r = search(curve, 0.0, bkloudness::largestScanDb, goal, scanStartDb(0.0, bkloudness::largestScanDb, goal + 20.0));
            if (outOfReach) {
                EXPECT_FALSE(r.aimsAtGoal) << "goal " << goal;
            }
            outOfReach = outOfReach || !r.aimsAtGoal;
        }
    }
}

struct ScanStartCase : mivotest::NamedCase {
    double fromDb;
    double toDb;
    double openLoopDb;
    double expectedDb;
};

class ScanStart : public testing::TestWithParam<ScanStartCase> {};

// The scan starts on the grid anchored at the range's start, at or below the open-loop gain.
TEST_P(ScanStart, IsTheGridStepAtOrBelowTheOpenLoopGain)
{
    const ScanStartCase& c = GetParam();
    EXPECT_DOUBLE_EQ(scanStartDb(c.fromDb, c.toDb, c.openLoopDb), c.expectedDb);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ScanStart,
                         testing::Values(ScanStartCase{{"OnWholeDb"}, 0.0, 20.0, 7.4, 7.0},
                                         ScanStartCase{{"AnchoredOffWholeDb"}, 0.3, 20.0, 7.2, 6.3},
                                         ScanStartCase{{"OnAStep"}, 0.3, 20.0, 7.3, 7.3},
                                         ScanStartCase{{"BelowTheRange"}, 0.3, 20.0, -5.0, 0.3},
                                         // The last step is the range's end, off the grid.
                                         ScanStartCase{{"AboveARangeOffTheGrid"}, 0.3, 5.0, 9.0, 5.0},
                                         // Beyond the 30 dB run whole, the scan climbs from there.
                                         ScanStartCase{{"AboveThePartRunWhole"}, 0.3, 60.0, 45.0, 30.3},
                                         ScanStartCase{{"AboveTheWidestRange"}, 0.3, 300.0, 150.0, 30.3},
                                         ScanStartCase{{"EmptyRange"}, 2.0, 2.0, 5.0, 2.0}),
                         mivotest::CaseName());

} // namespace
