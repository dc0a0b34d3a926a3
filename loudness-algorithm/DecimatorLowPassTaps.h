#pragma once

#include <array>

// The 79-tap low-pass FIR that the 88.2 and 96 kHz modes give the decimator
// in front of the loudness path, which halves the rate: symmetric,
// c(78 - k) = c(k), centre tap c39, coefficients summing to 0.995535663946688.
const std::array<double, 79>& DecimatorLowPassTaps();
