#pragma once

// Conversions of plain parameter values to whole numbers (list positions and integer parameter
// values). Every one is defined for any double: a NaN gives 0, infinities and values beyond the
// range of long saturate at its limits. Plain values reach these from hosts and presets, and a
// bare cast of such a value to an integer would be undefined behaviour.
//
// Pure functions; safe on any thread, real-time safe.

// value truncated toward zero, saturated to [LONG_MIN, LONG_MAX]; NaN gives 0.
long truncateToWhole(double value) noexcept;

// The list rounding of the plug-in: add one half, then truncate toward zero (so -0.7 gives 0).
long roundListPosition(double value) noexcept;

// Rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
long roundHalfAwayFromZero(double value) noexcept;
