/*
 * Keeps the process-wide vector path in one atomic, first set to AVX2 where it runs and to
 * baseline otherwise, and lets callers read or change it.
 */
#include "BlockVectorPath.h"

#include <atomic>

namespace
{
bool runs(BlockVectorPath path) noexcept
{
    switch (path)
    {
    case BlockVectorPath::Baseline:
        return true;
    case BlockVectorPath::Avx2:
#if LOUDNESS_BLOCKS_AVX2_PATH
        // Also checks that the operating system saves the 256-bit registers.
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

std::atomic<BlockVectorPath>& chosen() noexcept
{
    // This is a function-local static, so the first call of either function makes the choice, once
    // and thread-safely.
    static std::atomic<BlockVectorPath> path{runs(BlockVectorPath::Avx2) ? BlockVectorPath::Avx2
                                                                          : BlockVectorPath::Baseline};
    return path;
}
} // namespace

BlockVectorPath blockVectorPath() noexcept
{
    // A relaxed load is enough because the value is a lone choice that no other data depends on.
    return chosen().load(std::memory_order_relaxed);
}

bool useBlockVectorPath(BlockVectorPath path) noexcept
{
    if (!runs(path))
        return false;
    chosen().store(path, std::memory_order_relaxed);
    return true;
}
