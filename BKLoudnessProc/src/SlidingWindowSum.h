// Running sum over the most recent sub-block energies.
#pragma once

#include <vector>

namespace bkloudness {

// Sum of the last `length` values pushed (fewer at the start, as if zeros had been pushed before).
// The running sum is rebuilt exactly from the ring each time the ring wraps, so rounding errors of
// the add-and-subtract update cannot accumulate over a long programme.
class SlidingWindowSum {
public:
    // Allocates room for `length` (>= 1) values and clears.
    void prepare(int length);

    void reset() noexcept;

    void push(double value) noexcept
    {
        sum_ += value - ring_[position_];
        ring_[position_] = value;
        if (++position_ == static_cast<int>(ring_.size())) {
            position_ = 0;
            rebuild();
        }
    }

    double sum() const noexcept { return sum_; }
    int length() const noexcept { return static_cast<int>(ring_.size()); }

private:
    void rebuild() noexcept;

    std::vector<double> ring_;
    int position_ = 0;
    double sum_ = 0.0;
};

} // namespace bkloudness
