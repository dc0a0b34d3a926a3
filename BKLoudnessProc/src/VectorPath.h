// The widest vector instructions the analysis loops use.
#pragma once

namespace bkloudness {

// Every path gives the same results, bit for bit: each lane does the scalar loop's operations in
// the scalar loop's order, and no path fuses a multiply with an add. The choice changes only the
// speed: it is made once from what the processor offers and can be set, so that the tests run
// every path on a processor that has them.
enum class VectorPath {
    Sse2,   // the x86-64 baseline (on other targets: whatever the compiler makes of the plain loops)
    Avx2,   // 256-bit lanes, where the processor and the operating system support them
};

// The path in use: the widest the processor runs, unless useVectorPath chose another.
VectorPath vectorPath() noexcept;

// Uses `path` from now on if the processor runs it; returns whether it does (if not, nothing
// changes). For tests and benchmarks: not while another thread is processing.
bool useVectorPath(VectorPath path) noexcept;

} // namespace bkloudness

// Whether this build has an AVX2 path: GCC and Clang on x86 compile it beside the baseline code
// (function target attributes), and the processor decides at run time whether it runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BK_LOUDNESS_AVX2_PATH 1
#define BK_LOUDNESS_AVX2_TARGET __attribute__((target("avx2")))
#else
#define BK_LOUDNESS_AVX2_PATH 0
#endif
