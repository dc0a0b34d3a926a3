#pragma once

#include "SRDataObject.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

// The first element of a parameter value of the expected type, or null when
// the value is absent, empty or of another type. Block callbacks use them to
// refuse a value before reading it.

inline const std::string* firstText(const SRDataObject* value)
{
    return value != nullptr && value->GetType() == SRDataTypeString && !value->IsEmpty() ? &value->Strings()[0]
                                                                                          : nullptr;
}

inline const double* firstNumber(const SRDataObject* value)
{
    return value != nullptr && value->GetType() == SRDataTypeDouble && !value->IsEmpty() ? &value->Doubles()[0]
                                                                                          : nullptr;
}

// The count stored for a number setting: the integer part of value + 0.5
// (truncated towards zero, so 2.5 gives 3 and -0.7 gives 0). Empty when value
// is NaN or infinite or the count lies outside the 32-bit signed range, where
// converting it would be undefined; the caller refuses such a setting with its
// own error text.
inline std::optional<std::int32_t> roundedCount(double value)
{
    const double count = std::trunc(value + 0.5);
    // Written so that NaN fails both comparisons.
    if (!(count >= std::numeric_limits<std::int32_t>::min() && count <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(count);
}
