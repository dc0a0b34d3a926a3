/*
 * Replaces the global allocation operators: a request above the file-wide limit throws
 * std::bad_alloc, and other requests come from malloc. ScopedAllocationLimit sets that limit, and
 * its destructor sets it back to the largest size. Every release goes to free to match.
 */
#include "AllocationLimit.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace
{
std::size_t allocationLimitBytes = std::numeric_limits<std::size_t>::max();
} // namespace

ScopedAllocationLimit::ScopedAllocationLimit(std::size_t limitBytes)
{
    allocationLimitBytes = limitBytes;
}

ScopedAllocationLimit::~ScopedAllocationLimit()
{
    allocationLimitBytes = std::numeric_limits<std::size_t>::max();
}

void* operator new(std::size_t sizeBytes)
{
    if (sizeBytes <= allocationLimitBytes)
    {
        // A zero-byte request asks for one byte, since malloc(0) may return null, which would
        // throw.
        if (void* memory = std::malloc(sizeBytes == 0 ? 1 : sizeBytes))
        {
            return memory;
        }
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t sizeBytes)
{
    return ::operator new(sizeBytes);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
