#pragma once

#include <cstdint>
#include <vector>

// A ring of doubles holding the newest values of a stream: the step sums of
// the window integrator and the delay lines of the delay block.
//
// The write position is the slot the next value overwrites, which is also the
// oldest value. The value k back from the newest (k = 1 is the newest) sits at
// index write position - k, plus the size when that is negative.
//
// Resize is the only operation that allocates; everything else is real-time
// safe. Not thread-safe: a resize and a read of the same history must not overlap.
//
// Histories of the long windows hold millions of values, and a measurement
// sets them up afresh for every programme. So a ring is written once, when it
// is allocated (on the configuring thread, so that the processing thread
// never meets a page for the first time), and what is known to hold nothing
// but the fill value is neither filled again nor copied: a resize to the same
// size before the first push and the Fill of a start cost no pass over it.
class SampleHistory
{
public:
    // Resizes to size (at least 1) values, keeping the newest min(size, old
    // size) values in order; the slots beyond them take fillValue and count
    // as the oldest. The write position follows the kept values, and
    // fillValue becomes the value that Fill writes. Throws std::bad_alloc
    // when the new ring cannot be allocated; the history is unchanged then.
    void Resize(std::int32_t size, double fillValue);

    // Sets every value to the fill value; the write position stays.
    void Fill();

    // The value k back from the newest, 1 <= k <= size.
    double NewestBack(std::int32_t k) const
    {
        const std::int32_t index = writePosition_ - k;
        return values_[static_cast<std::size_t>(index < 0 ? index + size_ : index)];
    }

    // Stores value in place of the oldest one and advances.
    void Push(double value)
    {
        values_[static_cast<std::size_t>(writePosition_)] = value;
        onlyFill_ = false;
        advance();
    }

    // Returns the oldest value and stores value in its place: a delay line of size values.
    double Exchange(double value)
    {
        double& slot = values_[static_cast<std::size_t>(writePosition_)];
        const double oldest = slot;
        slot = value;
        onlyFill_ = false;
        advance();
        return oldest;
    }

    std::int32_t GetSize() const { return size_; }
    std::int32_t GetWritePosition() const { return writePosition_; }
    double GetFillValue() const { return fillValue_; }

private:
    void advance()
    {
        if (++writePosition_ == size_)
            writePosition_ = 0;
    }

    std::vector<double> values_;
    std::int32_t size_ = 0;          // number of values; 0 until the first Resize
    std::int32_t writePosition_ = 0; // 0 ... size - 1 once sized
    double fillValue_ = 0.0;
    // True while every value is the fill value (to the bit): nothing pushed
    // since the last Resize that kept no other value, or since the last Fill.
    bool onlyFill_ = true;
};
