/*
 * Tests RadarHistory, a ring of kSlotCount slots where each slot keeps the largest of a fixed
 * number of pushed values, read through a snapshot. Push fills the slot at the write position and
 * advances it once enough values arrive; CopySnapshot brings its copy up to date with the slots
 * completed since the previous call and moves the read position up to the write position. The
 * tests follow those two positions through a full lap, a reader overtaken by the writer, and
 * Clear.
 */
#include "RadarHistory.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int kSlots = RadarHistory::kSlotCount;

// A history whose full circle covers minutes minutes (minutes values per slot).
struct HistoryOf : RadarHistory
{
    // Init takes the number of values a full circle covers, so minutes * kSlots gives minutes
    // values per slot.
    explicit HistoryOf(int minutes) { Init(minutes * kSlots); }
};

void push(RadarHistory& history, float value)
{
    history.Push(&value, 1);
}

std::array<float, kSlots> snapshotOf(RadarHistory& history)
{
    std::array<float, kSlots> values{};
    history.CopySnapshot(values.data());
    return values;
}

// A distinct value for push number n (1-based).
float valueOfPush(int n)
{
    // Values from -79.99 upwards stay above the -90 floor, so each slot reads back exactly what
    // was pushed.
    return -80.0f + 0.01f * static_cast<float>(n);
}

TEST(RadarHistory, AFourMinuteSlotTakesTheLargestOfFourValues)
{
    HistoryOf history(4);
    EXPECT_EQ(history.GetValuesPerSlot(), 4);
    const float values[] = {-40.0f, -12.5f, -30.0f};
    // Three of the four values a slot needs leave every slot empty and the write position at 0;
    // the fourth completes slot 0 with the largest, -12.5.
    history.Push(values, 3);
    for (int slot = 0; slot < kSlots; ++slot)
        EXPECT_EQ(history.GetSlot(slot), RadarHistory::kEmptySlotDb) << slot;
    EXPECT_EQ(history.GetWritePosition(), 0);
    push(history, -20.0f);
    EXPECT_EQ(history.GetSlot(0), -12.5f);
    EXPECT_EQ(history.GetWritePosition(), 1);
}

TEST(RadarHistory, ASlotNeverReadsBelowMinus90OrNaN)
{
    HistoryOf history(4);
    const float silence[] = {-120.0f, -120.0f, -120.0f, -120.0f};
    // -120 is raised to -90, and NaN values are passed over, so slot 1 keeps -50.
    history.Push(silence, 4);
    EXPECT_EQ(history.GetSlot(0), -90.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float withNaN[] = {nan, -50.0f, nan, nan};
    history.Push(withNaN, 4);
    EXPECT_EQ(history.GetSlot(1), -50.0f);
}

TEST(RadarHistory, AFullCircleAfterASnapshotCopiesAllSlotsAtTheNextOne)
{
    HistoryOf history(1);
    snapshotOf(history);
    for (int n = 1; n <= kSlots; ++n)
        push(history, valueOfPush(n));
    // After exactly kSlots pushes the writer is back at the read position, 0, yet the snapshot
    // still copies every slot.
    EXPECT_EQ(history.GetWritePosition(), history.GetPosition());
    const std::array<float, kSlots> snapshot = snapshotOf(history);
    for (int slot = 0; slot < kSlots; ++slot)
        EXPECT_EQ(snapshot[slot], valueOfPush(slot + 1)) << slot;
    EXPECT_EQ(history.GetPosition(), 0);
}

// The refresh after the lap copies only slots 0 to 4; slots 5 to 359 come
// from the copy the writer made when it came round to the read position.
TEST(RadarHistory, TheWriterCopiesTheWholeRingWhenItLapsTheReader)
{
    HistoryOf history(1);
    snapshotOf(history);
    for (int n = 1; n <= kSlots + 5; ++n)
        push(history, valueOfPush(n));
    const std::array<float, kSlots> snapshot = snapshotOf(history);
    EXPECT_EQ(history.GetPosition(), 5);
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(snapshot[slot], valueOfPush(kSlots + slot + 1)) << slot;
    for (int slot = 5; slot < kSlots; ++slot)
        EXPECT_EQ(snapshot[slot], valueOfPush(slot + 1)) << slot;
}

TEST(RadarHistory, ASnapshotCopiesOnlyTheSlotsCompletedSinceTheLastOne)
{
    HistoryOf history(1);
    for (int n = 1; n <= 10; ++n)
        push(history, valueOfPush(n));
    // The snapshot after ten pushes sets the read position to 10; the next one refreshes slots 10
    // to 12, and slot 13, not yet completed, still reads empty.
    snapshotOf(history);
    EXPECT_EQ(history.GetPosition(), 10);
    for (int n = 11; n <= 13; ++n)
        push(history, valueOfPush(n));
    const std::array<float, kSlots> snapshot = snapshotOf(history);
    EXPECT_EQ(history.GetPosition(), 13);
    for (int slot = 0; slot < 13; ++slot)
        EXPECT_EQ(snapshot[slot], valueOfPush(slot + 1)) << slot;
    EXPECT_EQ(snapshot[13], RadarHistory::kEmptySlotDb);
}

TEST(RadarHistory, ASnapshotWithNothingNewKeepsThePositionAndTheValues)
{
    HistoryOf history(1);
    for (int n = 1; n <= 7; ++n)
        push(history, valueOfPush(n));
    const std::array<float, kSlots> first = snapshotOf(history);
    const std::array<float, kSlots> second = snapshotOf(history);
    EXPECT_EQ(history.GetPosition(), 7);
    EXPECT_EQ(first, second);
}

TEST(RadarHistory, ClearEmptiesTheRingAndKeepsTheValuesPerSlot)
{
    HistoryOf history(1440);
    // 1440 values per slot: three slots' worth of pushes, with n % 100 keeping every value above
    // the floor.
    for (int n = 1; n <= 1440 * 3; ++n)
        push(history, valueOfPush(n % 100));
    snapshotOf(history);
    history.Clear();
    EXPECT_EQ(history.GetWritePosition(), 0);
    EXPECT_EQ(history.GetPosition(), 0);
    const std::array<float, kSlots> cleared = snapshotOf(history);
    for (int slot = 0; slot < kSlots; ++slot)
        ASSERT_EQ(cleared[slot], RadarHistory::kEmptySlotDb) << slot;

    // After Clear, 1439 pushes do not complete a slot, showing the 1440 values per slot survived
    // the clear.
    for (int n = 1; n < 1440; ++n)
        push(history, -10.0f);
    EXPECT_EQ(history.GetWritePosition(), 0);
    push(history, -10.0f);
    EXPECT_EQ(history.GetWritePosition(), 1);
    EXPECT_EQ(history.GetSlot(0), -10.0f);
}

// Init with fewer samples than slots still completes a slot with every value.
TEST(RadarHistory, ASlotHoldsAtLeastOneValue)
{
    RadarHistory history;
    // 100 values are fewer than kSlots, yet the count per slot is 1, so a single push completes a
    // slot.
    history.Init(100);
    EXPECT_EQ(history.GetValuesPerSlot(), 1);
    push(history, -3.0f);
    EXPECT_EQ(history.GetWritePosition(), 1);
}
} // namespace
