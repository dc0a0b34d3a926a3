#pragma once

#include <cstdint>
#include <span>
#include <string>

// The random numbers of the statistics: the random client id and the cache buster of every payload.
//
// Each draw seeds a generator of its own from the current time in seconds, a process-wide counter
// that moves on by one per draw (so two draws in the same second differ even when the system's
// random source repeats itself) and a word of the system's random source (so two processes that
// start in the same second do not make the same client id). No process-wide generator is seeded,
// so the host's own random sequence stays untouched. Thread-safe.

// Returns the shared counter and moves it on by one, atomically; wraps after 2^32 draws.
std::uint32_t takeRandomCounter();

// Fills numbers with pseudo-random values below 1000000 from a generator seeded with seed and a
// word of the system's random source.
void drawNumbersBelowMillion(std::uint32_t seed, std::span<std::uint32_t> numbers);

// The current time in whole seconds, modulo 2^32: the time part of every seed.
std::uint32_t currentTimeSeconds();

// The value of a payload's "z" parameter: two numbers below 1000000 joined by "z" ("%uz%u").
// clientAddress (the statistics client) varies the seed between clients.
std::string makeCacheBuster(const void* clientAddress);
