#pragma once

#include "TimerInformedObject.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstdint>

// One background thread that calls its listener, then sleeps a fixed interval, until stopped.
//
// The first call comes as soon as the thread starts; after each call the thread sleeps one full
// interval, so the period is the interval plus the time the listener took. A new interval takes
// effect for the pause after the next call.
//
// Threads: start, stop, setInterval and destruction belong to the owner's thread; the listener is
// called on the timer thread. The flags the two share are atomics. stop wakes a sleeping thread at
// once, so stop and destruction wait at most for the listener call in progress.
class TheExtraTimer
{
public:
    // intervalMs: the pause after each call, in milliseconds (0 or below: no pause).
    // listener: not owned, may be null (then the thread only sleeps); must outlive the thread.
    TheExtraTimer(std::int32_t intervalMs, TimerInformedObject* listener);
    // Stops and joins a running thread. Must not run on the timer thread (from the listener): the
    // join would throw out of the destructor and end the process.
    virtual ~TheExtraTimer();

    TheExtraTimer(const TheExtraTimer&) = delete;
    TheExtraTimer& operator=(const TheExtraTimer&) = delete;

    // Starts the thread: false when it already runs. When the thread cannot be created, throws
    // boost::thread_resource_error and the timer stays stopped.
    virtual bool start();

    // Stops the thread and joins it: false when it does not run. Called on the timer thread itself
    // (from onTimer), the join throws boost::thread_resource_error ("boost thread: trying joining
    // itself") instead of waiting for itself; the thread then ends after the current call.
    virtual bool stop();

    // Sets the interval: false when it equals the current one.
    virtual bool setInterval(std::int32_t intervalMs);

    bool isRunning() const { return running_.load(); }
    std::int32_t intervalMs() const { return intervalMs_.load(); }

    // The thread procedure.
    static void run(TheExtraTimer* timer);

private:
    // Sleeps intervalMs from now; returns early once the timer is stopped.
    void sleepUnlessStopped(std::int32_t intervalMs);

    std::atomic<std::int32_t> intervalMs_;        // pause after each call, ms
    std::atomic<bool> intervalChanged_{false};    // set by setInterval, cleared by the thread
    TimerInformedObject* const listener_;
    boost::thread thread_;
    std::atomic<bool> running_{false};            // from start until stop
    boost::mutex sleepMutex_; // pairs with wake_ so a stop is never missed; held by start
    boost::condition_variable wake_;
};
