#pragma once

#include <cstddef>

// Allocation failures on demand, for the tests of the engine's answers to
// them: while a ScopedAllocationLimit lives, every request above its limit
// fails with std::bad_alloc. The program's global operator new is replaced
// for this (AllocationLimit.cpp); outside a scope it allocates as usual.
class ScopedAllocationLimit
{
public:
    explicit ScopedAllocationLimit(std::size_t limitBytes);
    ~ScopedAllocationLimit();

    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;
};
