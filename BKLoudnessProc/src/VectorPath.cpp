/*
 * Chooses at run time which vector path the analysis loops take: it starts as AVX2 when the
 * processor runs it, otherwise SSE2, and useVectorPath may switch later to any path the processor
 * runs.
 */
#include "VectorPath.h"

#include <atomic>

namespace bkloudness {

namespace {

bool runs(VectorPath path) noexcept
{
    switch (path) {
    case VectorPath::Sse2:
        return true;
    case VectorPath::Avx2:
#if BK_LOUDNESS_AVX2_PATH
        // Also checks that the operating system saves the 256-bit registers.
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

std::atomic<VectorPath>& chosen() noexcept
{
    // A function-local static is initialised once, on the first call, by the language's rules;
    // relaxed ordering suffices because the atomic carries only the choice itself.
    static std::atomic<VectorPath> path{runs(VectorPath::Avx2) ? VectorPath::Avx2 : VectorPath::Sse2};
    return path;
}

} // namespace

VectorPath vectorPath() noexcept
{
    return chosen().load(std::memory_order_relaxed);
}

bool useVectorPath(VectorPath path) noexcept
{
    if (!runs(path))
        return false;
    chosen().store(path, std::memory_order_relaxed);
    return true;
}

} // namespace bkloudness
