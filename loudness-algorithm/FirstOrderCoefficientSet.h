#pragma once

#include "Glider.h"

// The coefficients of one first-order section
//     H(z) = (b0 + b1 z^-1) / (a0 + a1 z^-1)
// held in four gliders. They belong to no glider registry, so every value set
// on them takes effect at once. A new set is b0 = 0, b1 = 0, a0 = 1, a1 = 0
// (a section that outputs 0).
struct FirstOrderCoefficientSet
{
    FirstOrderCoefficientSet();

    Glider b0;
    Glider b1;
    Glider a0;
    Glider a1;
};

// Designs the section from the analog prototype (a + b s) / (c + d s) by the
// bilinear transform prewarped at the cut-off fcHz, with the sample period
// periodSeconds:
//     g = 1 / tan(pi fc T), h = d g + c,
//     b0 = (b g + a) / h, b1 = (a - b g) / h, a0 = 1, a1 = (c - d g) / h.
// The first-order allpass (1 - s) / (1 + s) gives b0 = a1 = (1 - g) / (1 + g)
// and b1 = 1: a section whose delay at low frequencies is g samples.
void SetFirstOrderCoefficients(FirstOrderCoefficientSet& set, double a, double b, double c, double d, double fcHz,
                               double periodSeconds);
