/*
 * Keeps the live ring and the reader's snapshot in step without a lock. Push folds values into a
 * running maximum, and when a slot completes it publishes the slot by storing the new write
 * position with release ordering. Snapshot copies the slots between the read and write positions,
 * then publishes the new read position. Push compares against that position to copy the whole ring
 * after a full lap.
 */
#include "RadarHistory.h"

#include <algorithm>

RadarHistory::RadarHistory()
{
    Clear();
}

void RadarHistory::Init(std::int32_t samples)
{
    // Example: Init(3600) gives 10 values per slot, while Init(100) gives 0 by integer division,
    // which is raised to 1.
    valuesPerSlot_ = std::max(samples / kSlotCount, 1);
    Clear();
}

void RadarHistory::Clear()
{
    for (std::int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        slots_[static_cast<std::size_t>(slot)].store(kEmptySlotDb, std::memory_order_relaxed);
        snapshot_[static_cast<std::size_t>(slot)].store(kEmptySlotDb, std::memory_order_relaxed);
    }
    valuesInSlot_ = 0;
    slotMaximumDb_ = kEmptySlotDb;
    readPosition_.store(0, std::memory_order_relaxed);
    // The write position is stored last, with release, so a reader whose acquire load sees this
    // store also sees the reset slots.
    writePosition_.store(0, std::memory_order_release);
}

void RadarHistory::Push(const float* values, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (values[i] > slotMaximumDb_)
            slotMaximumDb_ = values[i];
        // A slot completes on every values-per-slot-th value: with 10 per slot, on the 10th, 20th
        // and so on, after which the maximum restarts from -90 dB.
        if (++valuesInSlot_ < valuesPerSlot_)
            continue;
        const std::int32_t position = writePosition_.load(std::memory_order_relaxed);
        slots_[static_cast<std::size_t>(position)].store(slotMaximumDb_, std::memory_order_relaxed);
        valuesInSlot_ = 0;
        slotMaximumDb_ = kEmptySlotDb;
        const std::int32_t next = position + 1 < kSlotCount ? position + 1 : 0;
        // Release: a reader that sees the new position sees the slot's value.
        writePosition_.store(next, std::memory_order_release);
        // A whole circle since the reader's last refresh: it gets every slot now.
        if (next == readPosition_.load(std::memory_order_acquire))
            copyToSnapshot(0, kSlotCount);
    }
}

const std::atomic<float>* RadarHistory::Snapshot()
{
    const std::int32_t read = readPosition_.load(std::memory_order_relaxed);
    const std::int32_t write = writePosition_.load(std::memory_order_acquire);
    // Example: read 350 and write 5 take the else branch, which copies slots 350 to 359 and then 0
    // to 4.
    if (read < write)
    {
        copyToSnapshot(read, write);
    }
    else
    {
        // Round the end of the ring; with read == write, all 360 slots.
        copyToSnapshot(read, kSlotCount);
        copyToSnapshot(0, write);
    }
    readPosition_.store(write, std::memory_order_release);
    return snapshot_.data();
}

void RadarHistory::CopySnapshot(float* values)
{
    const std::atomic<float>* snapshot = Snapshot();
    for (std::int32_t slot = 0; slot < kSlotCount; ++slot)
        values[slot] = snapshot[slot].load(std::memory_order_relaxed);
}

std::int32_t RadarHistory::GetPosition() const
{
    return readPosition_.load(std::memory_order_acquire);
}

void RadarHistory::copyToSnapshot(std::int32_t first, std::int32_t last)
{
    for (std::int32_t slot = first; slot < last; ++slot)
    {
        const auto s = static_cast<std::size_t>(slot);
        snapshot_[s].store(slots_[s].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
}
