#include "TheExtraTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace
{
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A long interval: a test that sees a second call, or waits for one, would notice it.
constexpr std::int32_t kLongIntervalMs = 60000;

// Counts its calls and the threads they come on; an optional action runs inside each call.
class CountingListener : public TimerInformedObject
{
public:
    void onTimer() override
    {
        if (action_)
            action_();
        const std::lock_guard<std::mutex> lock(mutex_);
        ++calls_;
        threads_.insert(std::this_thread::get_id());
        called_.notify_all();
    }

    // Waits until count calls have come, at most bound.
    bool waitForCalls(int count, milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return called_.wait_for(lock, bound, [&] { return calls_ >= count; });
    }

    int calls() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

    std::size_t threadCount() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return threads_.size();
    }

    void setAction(std::function<void()> action) { action_ = std::move(action); }

private:
    mutable std::mutex mutex_;
    std::condition_variable called_;
    int calls_ = 0;
    std::set<std::thread::id> threads_;
    std::function<void()> action_;
};

TEST(TheExtraTimer, StartsOnceAndStopsOnlyWhatRuns)
{
    CountingListener listener;
    TheExtraTimer timer(10, &listener);
    EXPECT_FALSE(timer.stop()); // never started
    EXPECT_TRUE(timer.start());
    EXPECT_FALSE(timer.start());
    EXPECT_TRUE(timer.isRunning());
    ASSERT_TRUE(listener.waitForCalls(5, milliseconds(10000)));
    EXPECT_TRUE(timer.stop());
    EXPECT_FALSE(timer.stop());
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(listener.threadCount(), 1u); // the second start made no second thread

    // Stopped means stopped: no call after stop returned; and the timer can start again.
    const int calls = listener.calls();
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(listener.calls(), calls);
    EXPECT_TRUE(timer.start());
    EXPECT_TRUE(listener.waitForCalls(calls + 1, milliseconds(10000)));
}

TEST(TheExtraTimer, CallsAtOnceAndStopsWithoutSleepingOutTheInterval)
{
    CountingListener listener;
    std::optional<TheExtraTimer> timer(std::in_place, kLongIntervalMs, &listener);
    ASSERT_TRUE(timer->start());
    ASSERT_TRUE(listener.waitForCalls(1, milliseconds(10000))); // not after a minute

    const Clock::time_point destroying = Clock::now();
    timer.reset(); // the thread sleeps its minute now
    EXPECT_LT(Clock::now() - destroying, milliseconds(5000));
    EXPECT_EQ(listener.calls(), 1);
}

TEST(TheExtraTimer, TakesANewIntervalForThePauseAfterTheNextCall)
{
    CountingListener listener;
    TheExtraTimer timer(10, &listener);
    EXPECT_FALSE(timer.setInterval(10)); // the same interval
    ASSERT_TRUE(timer.start());
    ASSERT_TRUE(listener.waitForCalls(3, milliseconds(10000)));

    EXPECT_TRUE(timer.setInterval(kLongIntervalMs));
    EXPECT_EQ(timer.intervalMs(), kLongIntervalMs);
    // The pause under way and at most one more keep the old interval; then the calls stop.
    const int callsWhenChanged = listener.calls();
    std::this_thread::sleep_for(milliseconds(300));
    const int callsAfterwards = listener.calls();
    EXPECT_LE(callsAfterwards, callsWhenChanged + 2);
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(listener.calls(), callsAfterwards);

    const Clock::time_point stopping = Clock::now();
    EXPECT_TRUE(timer.stop());
    EXPECT_LT(Clock::now() - stopping, milliseconds(5000));
}

TEST(TheExtraTimer, StopWaitsForTheCallInProgress)
{
    CountingListener listener;
    std::mutex mutex;
    std::condition_variable changed;
    bool inCall = false;
    bool callFinished = false;
    listener.setAction([&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            inCall = true;
        }
        changed.notify_all();
        std::this_thread::sleep_for(milliseconds(200));
        const std::lock_guard<std::mutex> lock(mutex);
        callFinished = true;
    });
    TheExtraTimer timer(kLongIntervalMs, &listener);
    ASSERT_TRUE(timer.start());
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, milliseconds(10000), [&] { return inCall; }));
    }
    EXPECT_TRUE(timer.stop());
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(callFinished);
}

TEST(TheExtraTimer, StopFromItsOwnThreadIsRefusedAndEndsTheThread)
{
    CountingListener listener;
    TheExtraTimer timer(10, &listener);
    std::optional<boost::system::error_code> refusal;
    bool firstCall = true; // touched by the timer threads only, one after the other
    listener.setAction([&] {
        if (!std::exchange(firstCall, false))
            return;
        try
        {
            timer.stop();
        }
        catch (const boost::thread_resource_error& error)
        {
            refusal = error.code();
        }
    });
    ASSERT_TRUE(timer.start());
    ASSERT_TRUE(listener.waitForCalls(1, milliseconds(10000)));
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(listener.calls(), 1); // the thread ended after that call
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, boost::system::errc::resource_deadlock_would_occur);
    EXPECT_FALSE(timer.isRunning());

    // It starts again, with a new thread in place of the ended one.
    ASSERT_TRUE(timer.start());
    EXPECT_TRUE(listener.waitForCalls(3, milliseconds(10000)));
    EXPECT_TRUE(timer.stop());
}
} // namespace
