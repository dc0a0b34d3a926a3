#pragma once

#include <cstdint>

// How a parameter maps its normalised value (0 to 1) to a plain value and how it renders that
// value as text. Stored as a 32-bit integer in a descriptor; any other number is carried and
// maps linearly, with no label in its text.
enum ParamCurve : std::int32_t
{
    CurveLinear = 0,       // linear; "%.1f" and the unit
    CurveInteger = 1,      // linear, rounded half away from zero to a whole number; "%ld" and the unit
    CurveTwoState = 2,     // linear; first label below the middle of the range, second above it
    CurveList = 3,         // linear over the list positions 0 to count - 1; the label at the position
    CurveLogarithmic = 4,  // logarithmic between minimum and maximum (minimum above 0); "%.1f" and the unit
    CurveMinusInf = 5,     // linear; "-Inf" at or below the minimum
    CurveSquare = 6,       // quadratic; "%.1f" and the unit
    CurveOffAtMinimum = 7, // linear; "Off" at or below the minimum
    CurveOffAtMaximum = 8, // linear; "Off" at or above the maximum
};
