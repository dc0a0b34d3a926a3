#include "SampleHistory.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>

namespace
{
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
} // namespace

SampleHistory::Values SampleHistory::allocateFilled(std::int32_t size, double fillValue)
{
    // calloc's zeros are +0.0; a large block comes as pages the kernel zeroes
    // when they are first touched.
    Values values(static_cast<double*>(std::calloc(static_cast<std::size_t>(size), sizeof(double))));
    if (values == nullptr)
        throw std::bad_alloc();
    if (!sameBits(fillValue, 0.0))
        std::fill_n(values.get(), size, fillValue);
    return values;
}

void SampleHistory::Resize(std::int32_t size, double fillValue)
{
    assert(size >= 1);
    const std::int32_t kept = std::min(size, size_);
    // Kept values that are all the new fill value leave a ring of nothing
    // else, whichever of them are kept: a ring of the same size stays as it is.
    const bool onlyFillAfter = onlyFill_ && (kept == 0 || sameBits(fillValue, fillValue_));
    if (onlyFillAfter)
    {
        if (size != size_)
            values_ = allocateFilled(size, fillValue);
    }
    else
    {
        Values values = allocateFilled(size, fillValue);
        // The kept values go to the front, oldest first, so the newest ends at kept - 1.
        for (std::int32_t i = 0; i < kept; ++i)
            values[static_cast<std::size_t>(i)] = NewestBack(kept - i);
        values_ = std::move(values);
    }
    size_ = size;
    writePosition_ = kept % size;
    fillValue_ = fillValue;
    onlyFill_ = onlyFillAfter;
}

void SampleHistory::Fill()
{
    if (!onlyFill_)
        std::fill_n(values_.get(), size_, fillValue_);
    onlyFill_ = true;
}
