/*
 * Maps between normalised and real values for the three tapers. The linear and state tapers clamp
 * their inputs, so values beyond either range come back at the nearer end. The binary taper splits
 * at one half.
 */
#include "AAXParameterTaper.h"

#include <cmath>

namespace mivoaax {

namespace {

// Written out rather than std::clamp, which is undefined for low > high.
double clampTo(double x, double low, double high) noexcept
{
    return x < low ? low : (x > high ? high : x);
}

} // namespace

double BinaryTaper::normalizedToReal(double normalized) const noexcept
{
    return normalized >= 0.5 ? 1.0 : 0.0;
}

double BinaryTaper::realToNormalized(double real) const noexcept
{
    return real >= 0.5 ? 1.0 : 0.0;
}

double LinearTaper::normalizedToReal(double normalized) const noexcept
{
    // With a range of -24 to 0, n 0.5 gives -12.
    return minimum_ + clampTo(normalized, 0.0, 1.0) * (maximum_ - minimum_);
}

double LinearTaper::realToNormalized(double real) const noexcept
{
    // A zero-width range would divide by zero, so every real value maps to 0 instead.
    if (maximum_ == minimum_) {
        return 0.0;
    }
    return clampTo((real - minimum_) / (maximum_ - minimum_), 0.0, 1.0);
}

double StateTaper::normalizedToReal(double normalized) const noexcept
{
    // The subtraction is done in double so that a wide int32 range cannot overflow.
    const double span = static_cast<double>(maximum_) - minimum_;
    return minimum_ + std::round(clampTo(normalized, 0.0, 1.0) * span);
}

double StateTaper::realToNormalized(double real) const noexcept
{
    const double span = static_cast<double>(maximum_) - minimum_;
    if (span <= 0.0) {
        return 0.0;
    }
    // Rounded to a whole state before normalising: with 0 to 2, real 1.4 gives state 1 and n 0.5.
    const double state = std::round(clampTo(real, minimum_, maximum_));
    return (state - minimum_) / span;
}

} // namespace mivoaax
