#include "WholeNumber.h"

#include <cmath>
#include <limits>

namespace
{
// 2^63: the smallest double above LONG_MAX. -2^63 is LONG_MIN itself, so every double in
// [-2^63, 2^63) converts exactly after truncation.
constexpr double kBeyondLongMax = -static_cast<double>(std::numeric_limits<long>::min());
} // namespace

long truncateToWhole(double value) noexcept
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= kBeyondLongMax)
    {
        return std::numeric_limits<long>::max();
    }
    if (value < -kBeyondLongMax)
    {
        return std::numeric_limits<long>::min();
    }
    return static_cast<long>(value);
}

long roundListPosition(double value) noexcept
{
    return truncateToWhole(value + 0.5);
}

long roundHalfAwayFromZero(double value) noexcept
{
    return value > 0.0 ? truncateToWhole(value + 0.5) : truncateToWhole(value - 0.5);
}
