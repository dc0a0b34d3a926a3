#pragma once

#include "TickCount.h"

#include <atomic>
#include <cstdint>

// Stands in for the system's millisecond tick counter while it lives; the time moves only when a
// test moves it.
class FakeTickCounter
{
public:
    explicit FakeTickCounter(std::uint32_t startMs = 1000) : previous_(win32::replaceTickCountSource(&read))
    {
        now().store(startMs);
    }
    ~FakeTickCounter() { win32::replaceTickCountSource(previous_); }

    FakeTickCounter(const FakeTickCounter&) = delete;
    FakeTickCounter& operator=(const FakeTickCounter&) = delete;

    void set(std::uint32_t ms) { now().store(ms); }
    // Unsigned: moving past 0xFFFFFFFF wraps as the real counter does.
    void advance(std::uint32_t ms) { now().fetch_add(ms); }

private:
    static std::atomic<std::uint32_t>& now()
    {
        static std::atomic<std::uint32_t> value{0};
        return value;
    }
    static std::uint32_t read() { return now().load(); }

    win32::TickCountSource previous_;
};
