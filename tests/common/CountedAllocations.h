#pragma once

// Counts every allocation of the process made through operator new (a shared
// library's included), for tests that check that a real-time path allocates
// nothing. This header defines the replacements of the global operator new
// and delete: include it in exactly one source file of a test executable.
// Under ThreadSanitizer it counts through the sanitizer allocator's hook
// instead, which sees operator new and malloc alike: clang links that
// runtime's own operator new into the executable whole, so a replacement
// there is a second definition.

#include "SanitizerBuild.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free on purpose; GCC cannot see that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Allocations through operator new so far.
inline std::atomic<long> allocationCount{0};
// Allocations through operator new so far on the calling thread: a real-time path is checked on
// its own thread, whatever other threads (timers, the host's) allocate meanwhile.
inline thread_local long threadAllocationCount = 0;

#if MIVO_THREAD_SANITIZER
#include <sanitizer/allocator_interface.h>

inline void countSanitizerAllocation(const volatile void*, std::size_t)
{
    ++allocationCount;
    ++threadAllocationCount;
}
inline void ignoreSanitizerFree(const volatile void*) {}
inline const int sanitizerHooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(countSanitizerAllocation, ignoreSanitizerFree);
#else
void* operator new(std::size_t size)
{
    ++allocationCount;
    ++threadAllocationCount;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocationCount;
    ++threadAllocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif
