/*
 * Out-of-line definitions of the header's number checks: firstNumber rejects any value that is not
 * a non-empty array of doubles, and roundedCount rounds half up, then range-checks the result
 * before converting it.
 */
#include "ParameterValueChecks.h"

#include <cmath>
#include <limits>

const double* firstNumber(const SRDataObject& value)
{
    if (value.GetType() != SRDataTypeDouble || value.IsEmpty())
        return nullptr;
    return value.Doubles();
}

std::optional<std::int32_t> roundedCount(double value)
{
    const double count = std::trunc(value + 0.5);
    // Written so that NaN fails both comparisons.
    if (!(count >= std::numeric_limits<std::int32_t>::min() && count <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(count);
}
