#include "SlidingWindowSum.h"

#include <gtest/gtest.h>

namespace {

TEST(SlidingWindowSum, CountsTheTimeBeforeTheFirstValueAsZeros)
{
    bkloudness::SlidingWindowSum window;
    window.prepare(4);
    window.push(1.0);
    window.push(2.0);
    EXPECT_EQ(window.sum(), 3.0);
    window.push(3.0);
    window.push(4.0);
    window.push(5.0);
    EXPECT_EQ(window.sum(), 14.0);
}

// After an hour of loud sub-blocks, a quiet passage 100 dB lower must still read its own level:
// an add-and-subtract running sum alone would carry the loud part's rounding errors.
TEST(SlidingWindowSum, QuietPassageAfterLoudOneKeepsFullPrecision)
{
    bkloudness::SlidingWindowSum window;
    window.prepare(120);
    for (int i = 0; i < 1080000; ++i)
        window.push(i % 3 == 0 ? 1.0 : 0.3);
    for (int i = 0; i < 120; ++i)
        window.push(1e-10);
    EXPECT_NEAR(window.sum(), 120e-10, 120e-10 * 1e-9);
}

} // namespace
