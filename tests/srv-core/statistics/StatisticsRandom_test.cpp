/*
 * Tests the statistics code's random pieces: makeCacheBuster, makeRandomClientId,
 * drawNumbersBelowMillion and takeRandomCounter. With the system's random word fixed, equal seeds
 * draw equal numbers below 1000000, and only the time and counter parts separate two draws. With
 * the real source, equal seeds still draw different numbers. Concurrent counter draws must never
 * repeat or skip a value.
 */
#include "ClientId.h"
#include "StatisticsRandom.h"

#include "RandomSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
// Replacement random source that returns the same word on every call.
std::uint32_t fixedWord()
{
    return 0x12345678;
}

// The system's random source answers the same word every time, so only the seed's time and
// counter parts can tell two draws apart.
class FixedRandomSource : public testing::Test
{
protected:
    void SetUp() override { win32::replaceRandomWordSource(fixedWord); }
    // Passing nullptr here removes the fixed source, so it does not reach tests that run later.
    void TearDown() override { win32::replaceRandomWordSource(nullptr); }
};

TEST_F(FixedRandomSource, TheCounterSeparatesDrawsOfOneSecond)
{
    // The same address goes to both calls, so the object cannot be what separates the two draws.
    int object = 0;
    // Two consecutive draws fall into one second nearly always; across a second boundary the
    // seeds differ anyway.
    EXPECT_NE(makeCacheBuster(&object), makeCacheBuster(&object));
    EXPECT_NE(makeRandomClientId(), makeRandomClientId());
}

TEST_F(FixedRandomSource, EqualSeedsDrawEqualNumbers)
{
    std::uint32_t first[3] = {};
    std::uint32_t second[3] = {};
    // Same seed and a fixed word, so the two triples must match and each number must be below
    // 1000000.
    drawNumbersBelowMillion(42, first);
    drawNumbersBelowMillion(42, second);
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(second)));
    for (const std::uint32_t number : first)
        EXPECT_LT(number, 1000000u);
}

// No fixture here, so the real random source is used and equal seeds must still give different
// triples.
TEST(StatisticsRandom, TheRandomSourceSeparatesEqualSeeds)
{
    std::uint32_t first[3] = {};
    std::uint32_t second[3] = {};
    drawNumbersBelowMillion(42, first);
    drawNumbersBelowMillion(42, second);
    EXPECT_FALSE(std::equal(std::begin(first), std::end(first), std::begin(second)));
}

TEST(StatisticsRandom, ConcurrentDrawsNeverShareACounterValue)
{
    // 4 threads × 20000 draws gives 80000 counter values in all.
    constexpr int kThreads = 4;
    constexpr int kDrawsPerThread = 20000;
    std::vector<std::vector<std::uint32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&taken, t] {
            taken[t].reserve(kDrawsPerThread);
            for (int i = 0; i < kDrawsPerThread; ++i)
                taken[t].push_back(takeRandomCounter());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<std::uint32_t> all;
    for (const auto& values : taken)
        all.insert(all.end(), values.begin(), values.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a counter value was taken twice";
    // 80000 distinct values spanning exactly 79999 means they are consecutive, so no value was
    // skipped.
    EXPECT_EQ(all.back() - all.front(), std::uint32_t(kThreads * kDrawsPerThread - 1)); // none skipped
}
} // namespace
