#pragma once

// The listener of a TheExtraTimer: called over and over on the timer's own thread.
class TimerInformedObject
{
public:
    virtual ~TimerInformedObject() = default;

    // One tick, on the timer thread. The listener does its own locking. Must not throw: an
    // exception that leaves it ends the process (std::terminate on the timer thread).
    virtual void onTimer() = 0;
};
