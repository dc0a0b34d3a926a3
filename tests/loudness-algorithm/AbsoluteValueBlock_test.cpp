/*
 * Checks that SRD24602C6 takes the absolute value of every channel on its own, with -0.0, infinity
 * and NaN among the inputs, and that its constructor refuses unequal channel counts and counts
 * above the range.
 */
#include "AbsoluteValueBlock.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(AbsoluteValue, ClearsTheSignOfEveryChannel)
{
    ShapedBlockRig<SRD24602C6> rig(4, 4);
    rig.Start();
    const std::vector<double> out =
        rig.RunFrame({-0.25, -0.0, 3.0, -std::numeric_limits<double>::infinity()});
    EXPECT_EQ(out[0], 0.25);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_FALSE(std::signbit(out[1])); // -0.0 becomes +0.0
    EXPECT_EQ(out[2], 3.0);
    EXPECT_EQ(out[3], std::numeric_limits<double>::infinity());
    // Only that the result is not a number is checked, not which sign the NaN keeps.
    EXPECT_TRUE(std::isnan(rig.RunFrame({std::nan(""), 0.0, 0.0, 0.0})[0]));
}

TEST(AbsoluteValue, NeedsAsManyOutputsAsInputs)
{
    EXPECT_EQ(ThrownText([] { SRD24602C6 block(makeRecord(2, 1)); }), "E4C40828");
    EXPECT_EQ(ThrownText([] { SRD24602C6 block(makeRecord(1025, 1025)); }),
              "Number of input/output channels out of range.");
}
} // namespace
