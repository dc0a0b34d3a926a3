/*
 * Starts every coefficient set as a section that outputs 0, and fills a set from a prewarped
 * bilinear design, each value by a jump so it takes effect at once.
 */
#include "FirstOrderCoefficientSet.h"

#include <cmath>
#include <numbers>

FirstOrderCoefficientSet::FirstOrderCoefficientSet()
{
    b0.SetTarget(0.0, GliderTargetJump);
    b1.SetTarget(0.0, GliderTargetJump);
    a0.SetTarget(1.0, GliderTargetJump);
    a1.SetTarget(0.0, GliderTargetJump);
}

void SetFirstOrderCoefficients(FirstOrderCoefficientSet& set, double a, double b, double c, double d, double fcHz,
                               double periodSeconds)
{
    // fc = 1 kHz with T = 1/48000 gives g of about 15.3; g grows as fc T shrinks.
    const double g = 1.0 / std::tan(std::numbers::pi * fcHz * periodSeconds);
    const double h = d * g + c;
    set.b0.SetTarget((b * g + a) / h, GliderTargetJump);
    set.b1.SetTarget((a - b * g) / h, GliderTargetJump);
    set.a0.SetTarget(1.0, GliderTargetJump);
    set.a1.SetTarget((c - d * g) / h, GliderTargetJump);
}
