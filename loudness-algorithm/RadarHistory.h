#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// One ring of the loudness radar: 360 slots of loudness in dB, each the
// largest of a fixed number of consecutive pushed values, so that a full
// circle covers a chosen time (the engine pushes one value every 1/6 s, and
// a ring of m values per slot then covers m minutes).
//
// Writer and reader work without a lock. The writer (the processing thread)
// pushes values into the live slots; the reader (the editor thread) takes a
// snapshot: a second array of 360 slots that Snapshot brings up to date from
// the live slots completed since its last refresh. When the writer completes
// a whole circle past the reader's last refresh, it copies the whole ring
// into the snapshot, so a refresh never misses a slot that was rewritten.
// Every value both threads touch (live slots, snapshot slots, the two
// positions) is a 32-bit atomic; Init and Clear write them the same way, so
// the writer may run them while the reader takes a snapshot.
//
// Threads: Init, Push and Clear on the writer's thread; Snapshot and
// GetPosition on the reader's thread. One writer and one reader. Nothing
// allocates or blocks; Push touches memory only when a slot completes.
class RadarHistory
{
public:
    static constexpr std::int32_t kSlotCount = 360;
    // The value of a slot never written, and the floor of every completed slot.
    static constexpr float kEmptySlotDb = -90.0f;

    // Every slot and snapshot slot -90 dB, both positions 0, values per slot 1.
    RadarHistory();

    // Values per slot = samples / 360 (integer division; at least 1, since a
    // slot of no values would never complete). The engine passes the
    // full-circle minutes x 360. Then as Clear.
    void Init(std::int32_t samples);
    // Appends count values in order. A value above the slot's maximum becomes
    // it (NaN never does); each values-per-slot-th value completes the slot,
    // which stores the maximum (at least -90 dB) at the write position and
    // moves the position on, wrapping from 359 to 0.
    void Push(const float* values, std::int32_t count);
    // Copies the live slots completed since the last refresh into the
    // snapshot (all 360 when the write position equals the read position),
    // sets the read position to the write position and returns the snapshot:
    // 360 values in dB. The reader reads them through the atomics here; see
    // CopySnapshot.
    const std::atomic<float>* Snapshot();
    // Snapshot, copied into values (360 floats the reader owns).
    void CopySnapshot(float* values);
    // The read position, 0 to 359: the write position at the last refresh.
    std::int32_t GetPosition() const;
    // As Init, keeping the values per slot.
    void Clear();

    std::int32_t GetValuesPerSlot() const { return valuesPerSlot_; }
    // The live slot, for inspection.
    float GetSlot(std::int32_t slot) const
    {
        return slots_[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed);
    }
    std::int32_t GetWritePosition() const { return writePosition_.load(std::memory_order_acquire); }

private:
    // Copies live slots first ... last - 1 into the snapshot.
    void copyToSnapshot(std::int32_t first, std::int32_t last);

    std::array<std::atomic<float>, kSlotCount> slots_;    // live values, dB; written by the writer
    std::array<std::atomic<float>, kSlotCount> snapshot_; // the reader's copy; written by both
    std::atomic<std::int32_t> writePosition_{0};          // slot the next completed slot goes to
    std::atomic<std::int32_t> readPosition_{0};           // write position at the last refresh
    // Writer only.
    std::int32_t valuesPerSlot_ = 1;    // pushed values condensed into one slot
    std::int32_t valuesInSlot_ = 0;     // values pushed into the slot being built
    float slotMaximumDb_ = kEmptySlotDb; // largest value pushed into the slot being built
};
