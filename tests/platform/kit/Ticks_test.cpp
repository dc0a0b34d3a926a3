/*
 * Tests tick arithmetic on the wrapping 32-bit millisecond counter and the timers driven by it.
 * ticksBetween() gives the elapsed ticks modulo 2^32, and tickReached() orders two ticks across
 * the wrap; the throttle cases check both at the 50 ms and 1/30 s thresholds. FrameTicks moves the
 * frame's clock through the offscreen window and shows that the frame's ticks and timer service
 * follow it past the wrap. Timers gives a TimerQueue a clock the test sets by hand and pumps the
 * queue with fireDue(), which pins down firing order, late pumps and changes made from inside
 * callbacks.
 */
#include "ViewTestSupport.h"

#include "TickCount.h"
#include "TimerQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using kittest::FrameFixture;
using mivokit::TickCount;
using mivokit::tickReached;
using mivokit::ticksBetween;
using mivokit::TimerQueue;

namespace {

// Adding one to this value gives 0.
constexpr TickCount kWrap = 0xFFFFFFFFu; // the last tick before the counter wraps to 0

struct ThrottleCase {
    std::string name;
    TickCount last;
    TickCount now;
    std::uint32_t expectedMs;
};

class TickDifference : public testing::TestWithParam<ThrottleCase> {};

// The editor refreshes at most every 50 ms and the radar paints at most every 1/30 s; both compare
// the time since their last run, which must stay right when the counter wraps between the two.
TEST_P(TickDifference, StaysRightAcrossTheWrap)
{
    const ThrottleCase& c = GetParam();
    // JustAcross: last is 2^32 - 11 and now is 39, so 39 + 11 = 50 ticks have passed.
    EXPECT_EQ(ticksBetween(c.last, c.now), c.expectedMs);
    EXPECT_EQ(ticksBetween(c.last, c.now) >= 50, c.expectedMs >= 50) << "50 ms refresh throttle";
    // Milliseconds times 0.001 give seconds: 33 ms gives 0.033, which is not above 0.0333, while
    // 34 ms gives 0.034, which is.
    EXPECT_EQ(ticksBetween(c.last, c.now) * 0.001 > 0.0333, c.expectedMs >= 34) << "30 paints a second";
    EXPECT_TRUE(tickReached(c.last, c.now));
    // In reverse, the earlier tick does not count as reached from the later one, except when the
    // two are equal.
    EXPECT_EQ(tickReached(c.now, c.last), c.expectedMs == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, TickDifference,
    testing::Values(ThrottleCase{"BeforeTheWrap", kWrap - 100, kWrap - 60, 40},
                    ThrottleCase{"JustAcross", kWrap - 10, 39, 50},
                    ThrottleCase{"NotYetFiftyAcross", kWrap - 10, 38, 49},
                    ThrottleCase{"ThirtyThreeAcross", kWrap, 32, 33},
                    ThrottleCase{"ThirtyFourAcross", kWrap, 33, 34},
                    ThrottleCase{"FromTheLastTick", kWrap, 0, 1},
                    ThrottleCase{"Same", 7, 7, 0}),
    [](const testing::TestParamInfo<ThrottleCase>& info) { return info.param.name; });

class FrameTicks : public FrameFixture {};

TEST_F(FrameTicks, TheFramesTicksComeFromTheWindowsClockAndWrap)
{
    // 2^32 - 21 plus 40 wraps round to 19.
    window.setTicks(kWrap - 20);
    const TickCount before = frame->getTicks();
    window.advanceClock(40);
    const TickCount after = frame->getTicks();
    EXPECT_EQ(after, 19u);
    EXPECT_EQ(ticksBetween(before, after), 40u);
    EXPECT_LT(ticksBetween(before, after), 50u);
    window.advanceClock(10);
    EXPECT_EQ(ticksBetween(before, frame->getTicks()), 50u);
}

// A 20 ms timer (the product editor's idle period) started 30 ms before the wrap keeps its rhythm
// across it.
TEST_F(FrameTicks, ATimerKeepsFiringAcrossTheWrap)
{
    window.setTicks(kWrap - 29); // 2^32 - 30
    std::vector<TickCount> fired;
    mivokit::ITimerService* timers = frame->getTimerService();
    ASSERT_NE(timers, nullptr);
    // The timer fires at 2^32 - 10, which is kWrap - 9, then at 10, 30, 50 and 70 after the wrap;
    // the 100 ms advance ends at 70, so it fires five times.
    const auto id = timers->start(20, [&] { fired.push_back(frame->getTicks()); });
    ASSERT_NE(id, 0u);
    window.advanceClock(100);
    EXPECT_EQ(fired, (std::vector<TickCount>{kWrap - 9, 10, 30, 50, 70}));
    EXPECT_TRUE(timers->stop(id));
    window.advanceClock(100);
    EXPECT_EQ(fired.size(), 5u);
}

// A manual clock for the queue alone.
class Timers : public testing::Test {
protected:
    // now is declared before queue, so it is already initialised when the queue's clock reads it
    // through this.
    TickCount now = 5000;
    TimerQueue queue{[this] { return now; }};
};

TEST_F(Timers, ALatePumpFiresATimerOnceAndKeepsItsPeriodFromThen)
{
    int fired = 0;
    // The timer is due at 5100, so it has not fired at 5099.
    queue.start(100, [&] { ++fired; });
    now += 99;
    queue.fireDue();
    EXPECT_EQ(fired, 0);
    now += 450; // four and a half periods late
    queue.fireDue();
    EXPECT_EQ(fired, 1);
    // The next deadline counts from the pump, 5549 + 100, because the old rhythm's next deadline
    // of 5200 already lay behind it; in the next test that deadline still lies ahead and is kept.
    EXPECT_EQ(queue.nextDeadline(), now + 100);
}

TEST_F(Timers, ADueTimerFiresAgainOnePeriodAfterItsDeadline)
{
    int fired = 0;
    queue.start(100, [&] { ++fired; });
    now += 130; // 30 ms late
    queue.fireDue();
    EXPECT_EQ(queue.nextDeadline(), 5200u) << "the rhythm is kept, not moved by the late pump";
    EXPECT_EQ(fired, 1);
}

TEST_F(Timers, RefusesWhatCannotRunAndStopsOnlyRunningTimers)
{
    // A period of 0 or a null callback is refused with id 0, so id 0 never names a running timer.
    EXPECT_EQ(queue.start(0, [] {}), 0u);
    EXPECT_EQ(queue.start(10, nullptr), 0u);
    EXPECT_FALSE(queue.stop(0));
    EXPECT_FALSE(queue.stop(12345));
    const auto id = queue.start(10, [] {});
    EXPECT_TRUE(queue.stop(id));
    EXPECT_FALSE(queue.stop(id));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.nextDeadline().has_value());
}

TEST_F(Timers, CallbacksMayStopTheirOwnTimerAndStartOthers)
{
    std::vector<std::string> calls;
    mivokit::ITimerService::TimerId self = 0;
    // self is captured by reference and is assigned before any pump, so the callback stops the
    // right timer.
    self = queue.start(10, [&] {
        calls.push_back("once");
        queue.stop(self);
        queue.start(10, [&] { calls.push_back("started"); });
    });
    const auto later = queue.start(15, [&] { calls.push_back("stopped first"); });
    queue.start(5, [&] { queue.stop(later); });
    now += 20;
    queue.fireDue(); // the 5 ms timer fires first (most overdue) and stops the 15 ms one
    EXPECT_EQ(calls, (std::vector<std::string>{"once"}));
    // The timer started from inside the callback at 5020, with a period of 10, falls due at 5030.
    now += 10;
    queue.fireDue();
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "started"}));
}

TEST_F(Timers, DueTimersFireInTheOrderOfTheirDeadlines)
{
    std::vector<int> order;
    // The deadlines are 5030, 5010, 5020 and 5010; the two timers due at 5010 fire in the order
    // they were started.
    queue.start(30, [&] { order.push_back(30); });
    queue.start(10, [&] { order.push_back(10); });
    queue.start(20, [&] { order.push_back(20); });
    queue.start(10, [&] { order.push_back(11); });
    now += 30;
    queue.fireDue();
    EXPECT_EQ(order, (std::vector<int>{10, 11, 20, 30}));
}

} // namespace
