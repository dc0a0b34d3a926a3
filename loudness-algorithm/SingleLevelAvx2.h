#pragma once

#include "BlockVectorPath.h"

#include <cstdint>

// The float run's channel levels (SingleLevel.h) four at a time on the AVX2
// path. The levels come from the same logarithm as log10Pair, with the same
// error bound, and are accepted by the same test, so an accepted level's float
// is the exact level's float on every path; only the double bits of the
// approximation, which no one sees, may differ. That is why these functions,
// and only these, may fuse multiplies with adds: each fused step rounds once
// where two steps rounded twice, which the bound covers.
#if LOUDNESS_BLOCKS_AVX2_PATH

// Whether the processor runs these functions: AVX2 and fused multiply-add.
bool singleLevelsAvx2Runs() noexcept;

// log10 of t[0..3] into log10s, for positive, normal, finite values, within
// kLog10PairRelativeError. Only where singleLevelsAvx2Runs().
void log10QuadAvx2(const double* t, double* log10s) noexcept;

// The forward levels log10(x + bias) * factor + offset of x[0..count) into
// y, eight at a time, as long as every level of a group of eight is certain
// (CertainFloats with kSingleLevelErrorBound). Returns how many were written:
// count, or where the first group with an uncertain level starts (that group
// is left to the caller). A group's inputs are read before its outputs are
// written, so y may be x. Only where singleLevelsAvx2Runs().
std::int32_t certainSingleLevelsAvx2(const double* x, double* y, std::int32_t count, double bias, double factor,
                                     double offset) noexcept;

#endif
