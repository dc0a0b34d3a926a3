// The +0.0 tests the fast paths use to pass over silence: only the value whose
// bits are all zero counts, whatever the position and the count's parity.

#include "PositiveZero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct ZeroCase
{
    const char* name;
    std::vector<double> values;
    bool containsPositiveZero;
    bool allPositiveZero;
};

TEST(PositiveZero, OnlyTheValueWithAllBitsZeroCounts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const ZeroCase cases[] = {
        {"empty", {}, false, true},
        {"one +0", {0.0}, true, true},
        {"one -0", {-0.0}, false, false},
        {"-0 and denormals, even count", {-0.0, tiny, -tiny, -0.0}, false, false},
        {"+0 in the first lane of a pair", {1.0, 2.0, 0.0, 3.0}, true, false},
        {"+0 in the second lane of a pair", {1.0, 2.0, 3.0, 0.0}, true, false},
        {"+0 last of an odd count", {-0.0, -0.0, 0.0}, true, false},
        {"NaN beside -0", {nan, -0.0, nan}, false, false},
        {"all +0, odd count", {0.0, 0.0, 0.0}, true, true},
    };
    for (const ZeroCase& c : cases)
    {
        const int count = static_cast<int>(c.values.size());
        EXPECT_EQ(containsPositiveZero(c.values.data(), count), c.containsPositiveZero) << c.name;
        EXPECT_EQ(allPositiveZero(c.values.data(), count), c.allPositiveZero) << c.name;
    }
}
} // namespace
