/*
 * Tests the operator block SRF9753FAB, which reduces all its inputs to one value on output 0 and
 * writes that value's complement on output 1. A parameterised table drives each combination type
 * through a ShapedBlockRig: the type is set, the rig started, and one frame run. Other tests check
 * that type texts must match exactly, that a refused type leaves the old one in force, that a
 * fresh block multiplies its inputs, and which channel counts construction accepts.
 */
#include "OperatorBlock.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Key of the parameter that selects how the inputs are combined.
constexpr const char* kType = "37F8E895";

struct OperatorCase
{
    std::string name;
    std::string type;
    std::vector<double> inputs;
    double expected0;
    double expected1;
};

void PrintTo(const OperatorCase& c, std::ostream* os)
{
    *os << c.name;
}

class OperatorTest : public ::testing::TestWithParam<OperatorCase>
{
};

TEST_P(OperatorTest, CombinesAllInputsAndTheirComplement)
{
    const OperatorCase& c = GetParam();
    // One rig input per value in the case and two outputs, so both the result and its complement
    // can be read; the type is set before Start.
    ShapedBlockRig<SRF9753FAB> rig(static_cast<std::int32_t>(c.inputs.size()), 2);
    rig.block.SetDataParm(kType, c.type);
    rig.Start();
    const std::vector<double> out = rig.RunFrame(c.inputs);
    EXPECT_EQ(out[0], c.expected0);
    EXPECT_EQ(out[1], c.expected1);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Numerical output 1 is the negated product and Logical output 1 is 1 minus output 0. In the
// bitwise cases output 1 is the 32-bit complement, 4294967295 minus output 0: 6.9 and 3.0 truncate
// to 6 and 3, 6 AND 3 is 2, and 4294967295 - 2 gives 4294967293.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperatorTest,
    ::testing::Values(
        OperatorCase{"NumericalOneInputPassesThrough", "Numerical", {-4.5}, -4.5, 4.5},
        OperatorCase{"NumericalProduct", "Numerical", {2.0, -3.0, 0.5}, -3.0, 3.0},
        OperatorCase{"LogicalOneInputBelowOne", "Logical", {1.0, 0.999, 1.0}, 0.0, 1.0},
        OperatorCase{"LogicalAllAtLeastOne", "Logical", {2.0, 1.0, 5.0}, 1.0, 0.0},
        OperatorCase{"LogicalNaNIsFalse", "Logical", {1.0, kNaN}, 0.0, 1.0},
        OperatorCase{"BitwiseTruncatesThenAnds", "Bitwise", {6.9, 3.0}, 2.0, 4294967293.0},
        // -1.5 truncates to -1: all 32 low bits set.
        OperatorCase{"BitwiseNegative", "Bitwise", {-1.5, 7.0}, 7.0, 4294967288.0},
        OperatorCase{"BitwiseLowBitsOfLargeValue", "Bitwise", {4294967296.0 + 5.0}, 5.0, 4294967290.0},
        // No integer value: no bits.
        OperatorCase{"BitwiseNaNHasNoBits", "Bitwise", {kNaN, 7.0}, 0.0, 4294967295.0},
        OperatorCase{"BitwiseInfinityHasNoBits", "Bitwise", {kInf}, 0.0, 4294967295.0},
        OperatorCase{"BitwiseBeyond64BitsHasNoBits", "Bitwise", {-1e300}, 0.0, 4294967295.0}),
    [](const ::testing::TestParamInfo<OperatorCase>& info) { return info.param.name; });

TEST(Operator, TypeIsComparedExactlyAndARefusalKeepsTheOldType)
{
    ShapedBlockRig<SRF9753FAB> rig(3, 1);
    rig.block.SetDataParm(kType, "Logical");
    for (const char* text : {"logical", "Logical ", "AND", ""})
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kType, text); }), "05BC76D7") << text;
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kType, 1.0); }), "05BC76D7");
    rig.Start();
    // Had a refused text switched the block to Numerical, 2 * 1 * 5 would read 10.
    EXPECT_EQ(rig.RunFrame({2.0, 1.0, 5.0})[0], 1.0); // still "Logical", not a product of 10
}

TEST(Operator, StartsAsNumericalWithOneOutput)
{
    ShapedBlockRig<SRF9753FAB> rig(2, 1);
    rig.Start();
    EXPECT_EQ(rig.RunFrame({3.0, 4.0}), std::vector<double>{12.0});
}

TEST(Operator, ChannelCountsOutsideTheRangeAreRefused)
{
    // An empty thrown text means construction succeeded: three outputs and 1025 inputs are
    // refused, while 1024 inputs with two outputs are accepted.
    EXPECT_EQ(ThrownText([] { SRF9753FAB op(makeRecord(1, 3)); }), "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { SRF9753FAB op(makeRecord(1025, 1)); }), "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { SRF9753FAB op(makeRecord(1024, 2)); }), "");
}
} // namespace
