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
        // The kept values go to the front, oldest first, so the newest ends at
        // kept - 1: the ring's stretch from the oldest kept one to the newest,
        // in the two pieces that the end of the ring may cut it into.
        if (!onlyFillAfter && kept > 0)
        {
            const std::int32_t oldestKept = (writePosition_ - kept + size_) % size_;
            const std::int32_t beforeEnd = std::min(kept, size_ - oldestKept);
            const auto ring = values_.begin();
            std::copy(ring + oldestKept, ring + oldestKept + beforeEnd, values.begin());
            std::copy(ring, ring + (kept - beforeEnd), values.begin() + beforeEnd);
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
