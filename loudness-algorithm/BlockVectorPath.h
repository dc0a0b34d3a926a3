#pragma once

// The widest vector instructions the blocks' frame loops use.
//
// Every path gives the same results, bit for bit: each lane does the plain
// loop's multiplies and adds in the plain loop's order, and no path fuses a
// multiply with an add (the wide functions are compiled for "avx2" alone, never
// "fma", so the compiler cannot contract them). The one exception is the
// float run's channel levels (SingleLevelAvx2.h), whose approximate doubles
// are never handed out: only levels whose float is certain, the same float on
// every path. The choice changes only the speed: it is made once from what the
// processor offers and can be set, so that the tests run every path on a
// processor that has them.
//
// (BKLoudnessProc has its own switch of the same kind: the engine and that
// library are built and loaded apart, and neither depends on the other.)
enum class BlockVectorPath
{
    Baseline, // the x86-64 baseline, SSE2 (elsewhere: what the compiler makes of the plain loops)
    Avx2,     // 256-bit lanes, where the processor and the operating system support them
};

// The path in use: the widest the processor runs, unless useBlockVectorPath chose another.
BlockVectorPath blockVectorPath() noexcept;

// Uses `path` from now on if the processor runs it; returns whether it does (if
// not, nothing changes). For tests and benchmarks: not while a block is processing.
bool useBlockVectorPath(BlockVectorPath path) noexcept;

// Whether this build has an AVX2 path: GCC and Clang on x86 compile it beside
// the baseline code (function target attributes), and the processor decides at
// run time whether it runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LOUDNESS_BLOCKS_AVX2_PATH 1
#define LOUDNESS_BLOCKS_AVX2_TARGET __attribute__((target("avx2")))
#else
#define LOUDNESS_BLOCKS_AVX2_PATH 0
#endif
