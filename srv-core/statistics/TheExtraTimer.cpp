#include "TheExtraTimer.h"

#include <boost/chrono.hpp>

TheExtraTimer::TheExtraTimer(std::int32_t intervalMs, TimerInformedObject* listener)
    : intervalMs_(intervalMs), listener_(listener)
{
}

TheExtraTimer::~TheExtraTimer()
{
    // A thread that was stopped from its own listener has ended or is ending: join it as well.
    if (!stop() && thread_.joinable())
        thread_.join();
}

bool TheExtraTimer::start()
{
    if (running_)
        return false;
    // A thread stopped from its own listener ends after that call; it must be gone before the
    // running flag is set again, or it would carry on beside the new one.
    if (thread_.joinable())
        thread_.join();
    // Held until thread_ is assigned: the new thread waits for it before its first call, so a stop
    // from the listener finds the thread it has to refuse to join.
    const boost::lock_guard<boost::mutex> lock(sleepMutex_);
    running_ = true;
    try
    {
        thread_ = boost::thread(&TheExtraTimer::run, this);
    }
    catch (...)
    {
        running_ = false; // no thread runs, so a later stop has nothing to join
        throw;
    }
    return true;
}

bool TheExtraTimer::stop()
{
    {
        // Taken so the sleeping thread either sees the cleared flag before it waits or is waiting
        // when the notification comes.
        const boost::lock_guard<boost::mutex> lock(sleepMutex_);
        if (!running_.exchange(false))
            return false;
    }
    wake_.notify_all();
    thread_.join();
    return true;
}

bool TheExtraTimer::setInterval(std::int32_t intervalMs)
{
    if (intervalMs_.exchange(intervalMs) == intervalMs)
        return false;
    intervalChanged_ = true;
    return true;
}

void TheExtraTimer::run(TheExtraTimer* timer)
{
    {
        const boost::lock_guard<boost::mutex> started(timer->sleepMutex_); // start has finished
    }
    if (!timer->running_)
        return;
    std::int32_t intervalMs = timer->intervalMs_;
    do
    {
        if (timer->listener_ != nullptr)
            timer->listener_->onTimer();
        timer->sleepUnlessStopped(intervalMs);
        if (timer->intervalChanged_.exchange(false))
            intervalMs = timer->intervalMs_;
    } while (timer->running_);
}

void TheExtraTimer::sleepUnlessStopped(std::int32_t intervalMs)
{
    const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::milliseconds(intervalMs);
    boost::unique_lock<boost::mutex> lock(sleepMutex_);
    wake_.wait_until(lock, deadline, [this] { return !running_; });
}
