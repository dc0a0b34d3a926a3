#include "SlidingWindowSum.h"

#include <algorithm>

namespace bkloudness {

void SlidingWindowSum::prepare(int length)
{
    ring_.assign(static_cast<size_t>(std::max(length, 1)), 0.0);
    reset();
}

void SlidingWindowSum::reset() noexcept
{
    std::fill(ring_.begin(), ring_.end(), 0.0);
    position_ = 0;
    sum_ = 0.0;
}

void SlidingWindowSum::rebuild() noexcept
{
    double sum = 0.0;
    for (double value : ring_)
        sum += value;
    sum_ = sum;
}

} // namespace bkloudness
