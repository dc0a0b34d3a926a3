/*
 * Makes the statistics' random values: each draw seeds a fresh Mersenne Twister, and
 * makeCacheBuster derives its seed from the time, a shared atomic counter and the client's
 * address.
 */
#include "StatisticsRandom.h"

#include "RandomSource.h"

#include <array>
#include <atomic>
#include <ctime>
#include <random>

namespace
{
std::atomic<std::uint32_t> randomCounter{0};
} // namespace

std::uint32_t takeRandomCounter()
{
    return randomCounter.fetch_add(1, std::memory_order_relaxed);
}

void drawNumbersBelowMillion(std::uint32_t seed, std::span<std::uint32_t> numbers)
{
    // The caller's seed and a word of the system's random source are both mixed in.
    std::seed_seq seeds{seed, win32::randomWord()};
    std::mt19937 generator(seeds);
    for (std::uint32_t& number : numbers)
        number = generator() % 1000000;
}

std::uint32_t currentTimeSeconds()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

std::string makeCacheBuster(const void* clientAddress)
{
    const std::uint32_t counter = takeRandomCounter();
    const auto addressBits = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(clientAddress));
    // Unsigned arithmetic: the sum is taken modulo 2^32.
    const std::uint32_t seed = currentTimeSeconds() + counter + (counter % 2 == 0 ? -addressBits : addressBits);
    std::array<std::uint32_t, 2> numbers{};
    drawNumbersBelowMillion(seed, numbers);
    return std::to_string(numbers[0]) + "z" + std::to_string(numbers[1]);
}
