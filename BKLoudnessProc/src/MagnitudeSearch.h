// Searches over a stretch of samples or readings that the meter and the record run on every
// sample: in vector lanes, with the results of the plain loops.
#pragma once

namespace bkloudness {

// The largest |x[i]| over i < n, at least 0; a NaN is passed over (as std::max(peak, |x[i]|)
// passes it).
float largestMagnitude(const float* x, int n) noexcept;

// The first i < n with x[i] >= least (a NaN never is), or n.
int firstAtLeast(const float* x, int n, float least) noexcept;

} // namespace bkloudness
