#pragma once

#include <cmath>

// Levels in dB of linear values as the gating blocks form them. Values below
// the floor (zero, negatives and denormal noise included) read as -200 dB, so a
// silent input never yields -inf; NaN stays NaN.

// Floor of the amplitude scale: 1e-10 is -200 dB.
inline constexpr double kAmplitudeLevelFloor = 1e-10;
// Floor of the power scale: 1e-20 is -200 dB.
inline constexpr double kPowerLevelFloor = 1e-20;
// The level, in dB, given to values below the floor.
inline constexpr double kSilenceLevelDb = -200.0;

// 20 log10(amplitude), or -200 below 1e-10.
inline double amplitudeLevelDb(double amplitude)
{
    return amplitude < kAmplitudeLevelFloor ? kSilenceLevelDb : 20.0 * std::log10(amplitude);
}

// 10 log10(power), or -200 below 1e-20.
inline double powerLevelDb(double power)
{
    return power < kPowerLevelFloor ? kSilenceLevelDb : 10.0 * std::log10(power);
}
