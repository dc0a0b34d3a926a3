#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// Two doubles side by side, for filtering two channels at once in the blocks'
// ExecuteFrames. Addition, subtraction and multiplication (also with a scalar
// operand) work lane by lane with the IEEE operations of scalar code, and the
// helpers below choose as their scalar counterparts do, so a pair computes
// exactly what two scalar runs of the same expressions compute. (GCC vector
// extension: SSE2 on x86-64, NEON on AArch64, plain scalar code elsewhere.)
using DoublePair = double __attribute__((vector_size(16)));

// The lane mask type that comparisons of pairs give.
using DoublePairMask = std::int64_t __attribute__((vector_size(16)));

inline DoublePair makePair(double first, double second)
{
    return DoublePair{first, second};
}

// std::fabs lane by lane: the sign bit cleared.
inline DoublePair absolute(DoublePair value)
{
    constexpr std::int64_t kAllButSign = INT64_MAX;
    return std::bit_cast<DoublePair>(std::bit_cast<DoublePairMask>(value) & DoublePairMask{kAllButSign, kAllButSign});
}

// std::max(a, b) lane by lane: b where a < b, else a (so a where either is NaN).
inline DoublePair larger(DoublePair a, DoublePair b)
{
    return a < b ? b : a;
}

// The scalar counterparts, so that one template serves single channels and pairs.
inline double absolute(double value)
{
    return std::fabs(value);
}

inline double larger(double a, double b)
{
    return std::max(a, b);
}
