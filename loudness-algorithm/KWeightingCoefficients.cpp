#include "KWeightingCoefficients.h"

namespace
{
using Matrix3 = double[3][3];

// Row vector (p0, p1, p2) times the 3 x 3 matrix m.
void multiplyRow(const double (&row)[3], const Matrix3& m, double (&result)[3])
{
    for (int column = 0; column < 3; ++column)
        result[column] = row[0] * m[0][column] + row[1] * m[1][column] + row[2] * m[2][column];
}
} // namespace

BiquadCoefficients mapBiquadFrom48kHz(const double (&numerator)[3], const double (&denominator)[3],
                                      double sampleRateHz)
{
    // The bilinear transform s = K (1 - z^-1) / (1 + z^-1) uses K = 2 fs; the doublings
    // are done in float, which is exact for every rate this system runs at.
    const float referenceRate = static_cast<float>(kKWeightingReferenceRateHz);
    const float localRate = static_cast<float>(sampleRateHz);
    const double k0 = static_cast<double>(referenceRate + referenceRate);
    const double k = static_cast<double>(localRate + localRate);

    // Inverse bilinear transform at K0: (p0, p1, p2) -> (A0, A1, A2) with
    // A0 = K0^2 (p0 + p1 + p2), A1 = 2 K0 (p0 - p2), A2 = p0 - p1 + p2.
    const Matrix3 inverseAtK0 = {
        {k0 * k0, 2.0 * k0, 1.0},
        {k0 * k0, 0.0, -1.0},
        {k0 * k0, -2.0 * k0, 1.0},
    };
    // Bilinear transform at K: (A0, A1, A2) -> (q0, q1, q2) with
    // q0 = A0 + K A1 + K^2 A2, q1 = 2 A0 - 2 K^2 A2, q2 = A0 - K A1 + K^2 A2.
    const Matrix3 forwardAtK = {
        {1.0, 2.0, 1.0},
        {k, 0.0, -k},
        {k * k, -2.0 * k * k, k * k},
    };

    Matrix3 combined = {};
    for (int row = 0; row < 3; ++row)
        multiplyRow(inverseAtK0[row], forwardAtK, combined[row]);

    double b[3];
    double a[3];
    multiplyRow(numerator, combined, b);
    multiplyRow(denominator, combined, a);

    return {b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]};
}

BiquadCoefficients kWeightingShelfFor(double sampleRateHz)
{
    return mapBiquadFrom48kHz(kShelfNumerator48k, kShelfDenominator48k, sampleRateHz);
}

BiquadCoefficients kWeightingRlbFor(double sampleRateHz)
{
    return mapBiquadFrom48kHz(kRlbNumerator48k, kRlbDenominator48k, sampleRateHz);
}
