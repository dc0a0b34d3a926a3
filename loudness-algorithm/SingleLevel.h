#pragma once

#include "DoublePair.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// A fast base-10 logarithm for levels that are only ever used as floats, and
// the test that tells when such an approximate level is as good as the exact
// one. If every double within a bound of the approximation rounds to the same
// float, the exact level (which lies within that bound) rounds to it too, as
// rounding to nearest never reverses an order.

// The constants of the fast logarithm's method (log10Pair and its four-lane form).
namespace Log10Method
{
inline constexpr std::int64_t kMantissa = (std::int64_t{1} << 52) - 1;
inline constexpr std::int64_t kExponentOfOne = std::int64_t{1023} << 52;
// 2^52 + 2^51: an integer k with |k| < 2^51 added to its bits gives the
// double 2^52 + 2^51 + k, from which k comes back exactly (neither SSE2 nor
// AVX2 has a 64-bit integer to double conversion).
inline constexpr std::int64_t kIntegerBits = 0x4338000000000000;
inline constexpr double kIntegerOffset = 6755399441055744.0;
inline constexpr double kSqrt2 = 1.4142135623730951;
inline constexpr double kLn2 = 0.69314718055994531;
inline constexpr double kInverseLn10 = 0.43429448190325182;
} // namespace Log10Method

// log10 of two values at once, for positive, normal, finite values; any other
// value gives a meaningless result. Plain IEEE double arithmetic on the
// pair; where a compiler fuses a multiplication and an addition (on a target
// that has the instruction), each such step only gets more exact, which the
// error bound below covers as well.
//
// Method: t = 2^k m with m in [sqrt(1/2), sqrt(2)], log m = 2 atanh(s) with
// s = (m - 1) / (m + 1), |s| <= 0.1716, and
//   atanh(s) / s = 1 + z/3 + z^2/5 + ... + z^9/19 + remainder, z = s^2,
// where the remainder is below z^10 / 21 / (1 - z) < 2^-55. m - 1 is exact;
// m + 1, the division and the sum of the positive terms (which fall by a
// factor of 30 or more each) add at most a few units of 2^-53. For k != 0,
// |log m| <= ln 2 / 2 <= |k ln 2| / 2, so the sum k ln 2 + log m loses at
// most a factor of 2 to cancellation. With the rounding of ln 2, 1 / ln 10 and the two products,
// the relative error stays below 2^-48 (kLog10PairRelativeError), far
// inside the bound that levels are accepted with (kSingleLevelErrorBound).
inline DoublePair log10Pair(DoublePair t)
{
    using namespace Log10Method;
    using Bits = DoublePairMask;
    const Bits bits = std::bit_cast<Bits>(t);
    Bits exponent = (bits >> 52) - 1023;
    DoublePair m = std::bit_cast<DoublePair>((bits & kMantissa) | kExponentOfOne); // [1, 2)
    const Bits halve = m > kSqrt2; // all ones (-1) where m is halved
    m = halve ? m * 0.5 : m;
    exponent -= halve;
    const DoublePair k = std::bit_cast<DoublePair>(exponent + kIntegerBits) - kIntegerOffset;

    const DoublePair s = (m - 1.0) / (m + 1.0);
    const DoublePair z = s * s;
    // The sum of the nine terms in pairs (Estrin's scheme) rather than one
    // after the other: a shorter chain of dependent operations, so that the
    // pairs of a group overlap. Every term is positive, so each operation
    // adds at most one rounding of 2^-53 to the sum.
    const DoublePair z2 = z * z;
    const DoublePair z4 = z2 * z2;
    const DoublePair low = (1.0 / 3.0 + z * (1.0 / 5.0)) + z2 * (1.0 / 7.0 + z * (1.0 / 9.0));
    const DoublePair high = (1.0 / 11.0 + z * (1.0 / 13.0)) + z2 * (1.0 / 15.0 + z * (1.0 / 17.0));
    const DoublePair q = low + z4 * (high + z4 * (1.0 / 19.0));
    const DoublePair twiceS = s + s;
    const DoublePair logM = twiceS + twiceS * (z * q);
    return (k * kLn2 + logM) * kInverseLn10;
}

// What log10Pair's relative error stays below.
inline constexpr double kLog10PairRelativeError = 0x1p-48;

// The bound an approximate level level = log10Pair(t) * factor + offset, with
// p = log10Pair(t) * factor, is accepted with:
//   |exact - level| <= kSingleLevelErrorBound * (|p| + |level|).
// The exact level (std::log10, off by at most a few units of 2^-53, then the
// same product and sum) and the approximation differ by less than
// 2^-47 (|p| + |level|); the bound leaves a factor of 128 over that, which
// also covers the rounding of level -/+ bound in roundsToOneFloat.
inline constexpr double kSingleLevelErrorBound = 0x1p-40;

// True when every double within bound of approximation rounds to the same
// float, so that any value that close has that float. False when either end
// is NaN, and when that float is a zero: the sign of a zero is not decided by
// nearness, and such levels are too rare to matter.
inline bool roundsToOneFloat(double approximation, double bound)
{
    const float low = static_cast<float>(approximation - bound);
    const float high = static_cast<float>(approximation + bound);
    return low == high && low != 0.0f;
}

// True for the inputs of log10Pair: positive, normal and finite.
inline bool isPlainLogInput(double t)
{
    return t >= std::numeric_limits<double>::min() && t <= std::numeric_limits<double>::max();
}

// roundsToOneFloat and isPlainLogInput(t) over pairs of levels: whether
// both hold for every level added. The lanes are combined only when asked,
// so a group of pairs is tested without a branch per pair.
class CertainFloats
{
public:
    void add(DoublePair t, DoublePair approximation, DoublePair bound)
    {
        plain_ &= (t >= std::numeric_limits<double>::min()) & (t <= std::numeric_limits<double>::max());
        const FloatPair low = __builtin_convertvector(approximation - bound, FloatPair);
        const FloatPair high = __builtin_convertvector(approximation + bound, FloatPair);
        one_ &= (low == high) & (low != 0.0f);
    }

    bool all() const { return (plain_[0] & plain_[1] & one_[0] & one_[1]) != 0; }

private:
    using FloatPair = float __attribute__((vector_size(8)));
    using FloatPairMask = std::int32_t __attribute__((vector_size(8)));
    DoublePairMask plain_ = {-1, -1};
    FloatPairMask one_ = {-1, -1};
};

// CertainFloats for one pair.
inline bool bothRoundToOneFloat(DoublePair t, DoublePair approximation, DoublePair bound)
{
    CertainFloats certain;
    certain.add(t, approximation, bound);
    return certain.all();
}
