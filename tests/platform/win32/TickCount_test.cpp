/*
 * Checks that win32::tickCountMs follows std::chrono::steady_clock in milliseconds, cut to 32
 * bits. It also checks that replaceTickCountSource installs a function whose value tickCountMs
 * then returns, and gives back the source it replaced, until a nullptr removes it.
 */
#include "TickCount.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
std::uint32_t nearWrap()
{
    // Sixteen milliseconds below the point where a 32-bit count wraps to zero.
    return 0xFFFFFFF0u;
}

TEST(TickCount, FollowsTheMonotonicClockCutTo32Bits)
{
    const auto before = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       std::chrono::steady_clock::now().time_since_epoch())
                                                       .count());
    // Read between the two clock readings, so its offset from before can be no larger than
    // after's.
    const std::uint32_t tick = win32::tickCountMs();
    const auto after = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now().time_since_epoch())
                                                      .count());
    // Unsigned differences: correct across the wrap as well.
    EXPECT_LE(std::uint32_t(tick - before), std::uint32_t(after - before));
}

TEST(TickCount, AReplacedSourceAnswersUntilItIsRemoved)
{
    EXPECT_EQ(win32::replaceTickCountSource(nearWrap), nullptr);
    EXPECT_EQ(win32::tickCountMs(), 0xFFFFFFF0u);
    EXPECT_EQ(win32::replaceTickCountSource(nullptr), &nearWrap);
    // Once the source is removed, the steady clock answers again, and the test expects it not to
    // match the fixed value.
    EXPECT_NE(win32::tickCountMs(), 0xFFFFFFF0u);
}
} // namespace
