#pragma once

#include "SRDataObject.h"

#include <cstdint>
#include <optional>

// Checks shared by the block parameter callbacks that read numbers.
//
// Blocks receive every setting as an SRDataObject. A callback must never read
// the elements of a value through an accessor of another element type, nor the
// first element of a value without elements; and a count that arrives as a
// double must never be converted to an integer type that cannot hold it (NaN,
// infinities and values beyond 32 bits make that conversion undefined).

// The first element of value when it holds at least one number, else null.
const double* firstNumber(const SRDataObject& value);

// The count stored for a number setting: the integer part of value + 0.5
// (truncated towards zero, so 2.5 gives 3 and -0.7 gives 0). Empty when value
// is NaN or infinite or the count lies outside the 32-bit signed range; the
// caller refuses such a setting with its own error text.
std::optional<std::int32_t> roundedCount(double value);
