#pragma once

// What the loudness of a steady sine should read, from the published BS.1770
// K-weighting rather than from the product's own filter code.

#include <cmath>
#include <complex>
#include <numbers>

// The gain of the BS.1770 K-weighting at 48 kHz (its published coefficients), squared.
inline double kWeightingPowerGain(double frequencyHz)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / 48000.0);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> shelf = (1.53512485958697 - 2.69169618940638 * z1 + 1.19839281085285 * z2) /
                                       (1.0 - 1.69065929318241 * z1 + 0.73248077421585 * z2);
    const std::complex<double> highPass = (1.0 - 2.0 * z1 + z2) / (1.0 - 1.99004745483398 * z1 + 0.99007225036621 * z2);
    return std::norm(shelf * highPass);
}

// The product's momentary loudness of a steady sine of that peak amplitude on
// `channels` channels of weight 1: 10 log10 of the K-weighted mean power,
// minus 0.697 (the product's constant; BS.1770 subtracts 0.691).
inline double expectedSineLoudness(double amplitude, double frequencyHz, int channels)
{
    return 10.0 * std::log10(channels * amplitude * amplitude / 2.0 * kWeightingPowerGain(frequencyHz)) - 0.697;
}
