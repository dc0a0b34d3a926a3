/*
 * Tests two parameter helpers: roundedCount, which turns a double into an optional 32-bit count,
 * and firstNumber and firstText, which give a pointer to the first element of a data object only
 * when it holds elements of that type.
 */
#include "ParameterValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace
{
struct CountCase
{
    std::string name;
    double value;
    std::optional<std::int32_t> expected;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundedCountTest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(RoundedCountTest, IsTheIntegerPartOfValuePlusHalfWhenItFits)
{
    EXPECT_EQ(roundedCount(GetParam().value), GetParam().expected);
}

// Worked through: -0.7 + 0.5 = -0.2 truncates to 0; 2147483647.5 + 0.5 = 2147483648 is past the
// int32 maximum, so it gives nullopt; -2147483648.5 + 0.5 lands exactly on the minimum, which is
// written as -2147483647 - 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundedCountTest,
    ::testing::Values(CountCase{"Whole", 2205.0, 2205}, CountCase{"HalfRoundsUp", 2.5, 3},
                      CountCase{"BelowHalfRoundsDown", 2.49, 2}, CountCase{"SmallNegativeIsZero", -0.7, 0},
                      CountCase{"NegativeTruncatesTowardsZero", -2.5, -2},
                      CountCase{"LargestCount", 2147483647.4, 2147483647},
                      CountCase{"JustBeyond32Bits", 2147483647.5, std::nullopt},
                      CountCase{"SmallestCount", -2147483648.5, -2147483647 - 1},
                      CountCase{"JustBelow32Bits", -2147483649.6, std::nullopt},
                      CountCase{"NaN", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                      CountCase{"Infinity", std::numeric_limits<double>::infinity(), std::nullopt},
                      CountCase{"MinusInfinity", -std::numeric_limits<double>::infinity(), std::nullopt}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(FirstElement, OnlyOfAValueHoldingThatType)
{
    const SRDataObject number(4.5);
    ASSERT_NE(firstNumber(&number), nullptr);
    EXPECT_EQ(*firstNumber(&number), 4.5);
    const SRDataObject text("4.5");
    EXPECT_EQ(firstNumber(&text), nullptr);
    ASSERT_NE(firstText(&text), nullptr);
    EXPECT_EQ(*firstText(&text), "4.5");
    EXPECT_EQ(firstText(&number), nullptr);
    // A double object with no elements and a complex object both give nullptr, as does a null
    // pointer.
    const SRDataObject noNumbers(std::uint64_t{0}, SRDataTypeDouble);
    EXPECT_EQ(firstNumber(&noNumbers), nullptr);
    const SRDataObject complexes(std::uint64_t{1}, SRDataTypeComplex);
    EXPECT_EQ(firstNumber(&complexes), nullptr);
    EXPECT_EQ(firstNumber(nullptr), nullptr);
}
} // namespace
