#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

// A normalised parameter value from a host: none for a NaN (the call is ignored), anything else
// clamped to 0..1 (infinities to the ends). Values past the ends would map to plain values outside
// a parameter's range, which nothing downstream expects.
inline std::optional<float> normalisedFromHost(float value) noexcept
{
    if (std::isnan(value))
    {
        return std::nullopt;
    }
    return std::clamp(value, 0.0f, 1.0f);
}
