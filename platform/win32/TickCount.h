#pragma once

#include <cstdint>

// The system's millisecond tick counter: milliseconds of a monotonic clock, cut to 32 bits, so it
// wraps to 0 about every 49.7 days. Differences of two readings are taken in unsigned 32-bit
// arithmetic and hold for intervals below 2^32 ms.
//
// Tests replace the source to place readings around the wrap. Thread-safe and lock-free.
namespace win32
{
using TickCountSource = std::uint32_t (*)();

// The current tick count in milliseconds.
std::uint32_t tickCountMs();

// Makes source answer tickCountMs() (nullptr: the monotonic clock again); returns the previous
// source, or nullptr when that was the monotonic clock.
TickCountSource replaceTickCountSource(TickCountSource source);
} // namespace win32
