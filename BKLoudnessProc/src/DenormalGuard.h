// Scoped flush-to-zero for the processing thread.
#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace bkloudness {

// While alive, denormal results and operands count as zero (SSE FTZ and DAZ), so recursive filters
// decaying through long silence do not fall onto the slow denormal path. Restores the caller's mode.
class DenormalGuard {
public:
    DenormalGuard() noexcept
    {
#if defined(__SSE__) || defined(_M_X64)
        savedCsr_ = _mm_getcsr();
        _mm_setcsr(savedCsr_ | flushToZeroBit | denormalsAreZeroBit);
#endif
    }
    ~DenormalGuard()
    {
#if defined(__SSE__) || defined(_M_X64)
        _mm_setcsr(savedCsr_);
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
#if defined(__SSE__) || defined(_M_X64)
    static constexpr unsigned flushToZeroBit = 0x8000;      // MXCSR bit 15 (FTZ)
    static constexpr unsigned denormalsAreZeroBit = 0x0040; // MXCSR bit 6 (DAZ)
    unsigned savedCsr_ = 0;
#endif
};

} // namespace bkloudness
