// The pace of MivoHost's idle step: how long the loop sleeps, and when the step comes next.
#include "IdleStepPace.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

const IdleClock::time_point kStart{std::chrono::hours(5)};

// A sleep that the poll ends a little early must not turn into 0 ms sleeps until the deadline: the
// loop would spin for the last fraction of a millisecond before every step.
TEST(IdleStepPace, WaitsRoundUpToWholeMilliseconds)
{
    struct Case {
        std::chrono::microseconds left;
        std::uint32_t expected;
    };
    const Case cases[] = {{-5000us, 0}, {0us, 0}, {1us, 1}, {300us, 1}, {999us, 1},
                          {1000us, 1},  {1001us, 2}, {19200us, 20}, {20000us, 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(millisecondsUntil(kStart + c.left, kStart), c.expected) << c.left.count() << " us left";
    }
}

TEST(IdleStepPace, StepsQuicklyUntilTheLingerAfterActivityHasPassed)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds activityBeforeStep;
        std::chrono::milliseconds expectedInterval;
    };
    const Case cases[] = {
        {"input since the step", -5ms, kActiveIdleInterval},
        {"active at the step", 0ms, kActiveIdleInterval},
        {"near the linger's end", kIdleLinger - 1ms, kActiveIdleInterval},
        {"at the linger's end", kIdleLinger, kRestingIdleInterval},
        {"long ago", 10 * kIdleLinger, kRestingIdleInterval},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextIdleStep(kStart, kStart - c.activityBeforeStep) - kStart, c.expectedInterval) << c.what;
    }
}

} // namespace
