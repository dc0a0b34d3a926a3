#pragma once

// Coefficients of the two K-weighting sections (ITU-R BS.1770-4, Table 1 and
// Table 2) for any sample rate.
//
// The standard gives both sections as biquads at 48 kHz only. They are carried
// to another rate fs by undoing the bilinear transform at 48 kHz (back to an
// analog second-order polynomial) and applying it again at fs, both without
// prewarping. At fs = 48000 Hz the mapping returns the reference coefficients
// up to rounding in the last bit.
//
// Pure functions of their arguments: no allocation, callable from any thread.
// They are meant for configuration time, not for the per-sample path.

// One second-order section y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2],
// normalised so that a0 = 1.
struct BiquadCoefficients
{
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The rate for which the standard gives the reference sections, in Hz.
inline constexpr double kKWeightingReferenceRateHz = 48000.0;

// Reference sections at 48 kHz, as numerator (b0, b1, b2) and denominator (a0, a1, a2).
// Stage 1, the high-shelf pre-filter (+4 dB above about 1.5 kHz): BS.1770-4 Table 1.
inline constexpr double kShelfNumerator48k[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
inline constexpr double kShelfDenominator48k[3] = {1.0, -1.69065929318241, 0.73248077421585};
// Stage 2, the RLB high-pass (about 38 Hz): BS.1770-4 Table 2.
inline constexpr double kRlbNumerator48k[3] = {1.0, -2.0, 1.0};
inline constexpr double kRlbDenominator48k[3] = {1.0, -1.99004745483398, 0.99007225036621};

// Maps a biquad given at 48 kHz to sampleRateHz (> 0) and normalises it by the new a0.
//
// The doubled rates K0 = 2 * 48000 and K = 2 * fs are formed in single precision
// (fs rounded to float first); everything else is double. Both polynomials pass
// through the same 3 x 3 matrix M = M0 x M1, where M0 is the inverse bilinear
// transform at K0 and M1 the bilinear transform at K.
BiquadCoefficients mapBiquadFrom48kHz(const double (&numerator)[3], const double (&denominator)[3],
                                      double sampleRateHz);

// Stage 1 (high shelf) at sampleRateHz.
BiquadCoefficients kWeightingShelfFor(double sampleRateHz);
// Stage 2 (RLB high-pass) at sampleRateHz.
BiquadCoefficients kWeightingRlbFor(double sampleRateHz);
