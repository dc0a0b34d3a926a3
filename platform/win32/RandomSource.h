#pragma once

#include <cstdint>

// Random 32-bit words from the operating system's entropy source, to seed pseudo-random
// generators. No process-wide generator is seeded or drawn from, so nothing here disturbs the
// host's own use of the C library's generator.
//
// Tests replace the source with a fixed one. Thread-safe and lock-free.
namespace win32
{
using RandomWordSource = std::uint32_t (*)();

// A random word.
std::uint32_t randomWord();

// Makes source answer randomWord() (nullptr: the entropy source again); returns the previous
// source, or nullptr when that was the entropy source.
RandomWordSource replaceRandomWordSource(RandomWordSource source);
} // namespace win32
