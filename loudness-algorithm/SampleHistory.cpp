#include "SampleHistory.h"

#include <algorithm>
#include <cassert>

void SampleHistory::Resize(std::int32_t size, double fillValue)
{
    assert(size >= 1);
    std::vector<double> values(static_cast<std::size_t>(size), fillValue);
    const std::int32_t kept = std::min(size, size_);
    // The kept values go to the front, oldest first, so the newest ends at kept - 1.
    for (std::int32_t i = 0; i < kept; ++i)
        values[static_cast<std::size_t>(i)] = NewestBack(kept - i);
    values_.swap(values);
    size_ = size;
    writePosition_ = kept % size;
    fillValue_ = fillValue;
}

void SampleHistory::Fill()
{
    std::fill(values_.begin(), values_.end(), fillValue_);
}
