#include "SampleHistory.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace
{
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
} // namespace

void SampleHistory::Resize(std::int32_t size, double fillValue)
{
    assert(size >= 1);
    const std::int32_t kept = std::min(size, size_);
    // Kept values that are all the new fill value leave a ring of nothing
    // else, whichever of them are kept: a ring of the same size stays as it is.
    const bool onlyFillAfter = onlyFill_ && (kept == 0 || sameBits(fillValue, fillValue_));
    if (!onlyFillAfter || size != size_)
    {
        std::vector<double> values(static_cast<std::size_t>(size), fillValue);
        // The kept values go to the front, oldest first, so the newest ends at kept - 1.
        if (!onlyFillAfter)
        {
            for (std::int32_t i = 0; i < kept; ++i)
                values[static_cast<std::size_t>(i)] = NewestBack(kept - i);
        }
        values_.swap(values);
    }
    size_ = size;
    writePosition_ = kept % size;
    fillValue_ = fillValue;
    onlyFill_ = onlyFillAfter;
}

void SampleHistory::Fill()
{
    if (!onlyFill_)
        std::fill(values_.begin(), values_.end(), fillValue_);
    onlyFill_ = true;
}
