/*
 * Checks SRRingBuffer, a fixed-size queue of CommandItem values that push_back fills and pop_front
 * drains in order. One slot always stays unused, so a ring of size N holds N-1 items. A push into
 * a full ring throws the full-ring text and leaves the queue unchanged. Each item carries a
 * command code, a name and an optional owned ParameterUpdateRecord payload, which must pass
 * through the ring intact and be freed with it. The threaded tests run producers on other threads
 * against one consumer.
 */
#include "ThrownText.h"
#include "SRRingBuffer.h"

#include "SRDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The exact text that a push into a full ring throws; tests compare it whole.
constexpr const char* kFullText = "SRRingBuffer::push_back: The ring buffer is full. Data was not written.";

CommandItem modeCommand(const std::string& name)
{
    CommandItem item;
    item.command = kCommandSetMode;
    item.name = name;
    return item;
}

CommandItem updateCommand(double value)
{
    CommandItem item;
    item.command = kCommandUpdateParameter;
    item.name = kUpdateParameterCommandName;
    // The payload owns a scalar SRDataObject, so payloadValue can read the number back as
    // Doubles()[0].
    item.payload = std::make_unique<ParameterUpdateRecord>("Block_1", "Gain", std::make_unique<SRDataObject>(value));
    return item;
}

// Moves the item into push_back inside ThrownText, which turns the throw into text that the tests
// compare with kFullText.
std::string thrownText(SRRingBuffer& ring, CommandItem item)
{
    return ThrownText([&] { ring.push_back(std::move(item)); });
}

double payloadValue(const CommandItem& item)
{
    // Needs an update item, because mode items carry a null payload.
    return item.payload->value->Doubles()[0];
}
} // namespace

TEST(SRRingBuffer, HoldsOneItemLessThanItsSizeAndRefusesTheNextUnchanged)
{
    SRRingBuffer ring(10000);
    // 9999 pushes fill a ring of 10000, since one slot stays free.
    for (int i = 0; i < 9999; ++i)
        ring.push_back(updateCommand(i));

    EXPECT_EQ(thrownText(ring, updateCommand(-1.0)), kFullText);

    CommandItem out;
    for (int i = 0; i < 9999; ++i)
    {
        ASSERT_TRUE(ring.pop_front(out));
        // Values pop in push order, 0 through 9998, and the refused -1 never appears, so the
        // failed push changed nothing.
        ASSERT_EQ(payloadValue(out), i);
    }
    EXPECT_TRUE(ring.empty());
    EXPECT_FALSE(ring.pop_front(out));
}

TEST(SRRingBuffer, OnePopMakesRoomForOneMorePush)
{
    SRRingBuffer ring(10000);
    for (int i = 0; i < 9999; ++i)
        ring.push_back(modeCommand("M"));
    CommandItem out;
    ASSERT_TRUE(ring.pop_front(out));

    // After one pop, exactly one more push fits before the ring is full again.
    EXPECT_NO_THROW(ring.push_back(modeCommand("Last")));
    EXPECT_EQ(thrownText(ring, modeCommand("Over")), kFullText);
}

TEST(SRRingBuffer, KeepsOrderAndContentAcrossManyWraps)
{
    // Size 5 wraps every five items; interleave pushes and pops so both
    // indices pass the wrap point at different moments.
    SRRingBuffer ring(5);
    int nextPushed = 0;
    int nextExpected = 0;
    CommandItem out;
    for (int round = 0; round < 40; ++round)
    {
        // Each round pushes 1, 2, 3 or 4 items in turn, never more than a ring of 5 can hold, and
        // then drains the ring fully.
        const int pushes = 1 + round % 4;
        for (int i = 0; i < pushes; ++i, ++nextPushed)
        {
            // Update items alternate with mode items whose names are too long for std::string's
            // in-object buffer, so both payload pointers and heap-held names must survive each
            // wrap.
            if (nextPushed % 2 == 0)
                ring.push_back(updateCommand(nextPushed));
            else
                ring.push_back(modeCommand("Mode_" + std::to_string(nextPushed) + "_with_a_name_beyond_small_buffers"));
        }
        while (ring.pop_front(out))
        {
            if (nextExpected % 2 == 0)
            {
                EXPECT_EQ(out.command, kCommandUpdateParameter);
                EXPECT_EQ(out.name, kUpdateParameterCommandName);
                ASSERT_NE(out.payload, nullptr);
                EXPECT_EQ(payloadValue(out), nextExpected);
                EXPECT_EQ(out.payload->blockName, "Block_1");
                EXPECT_EQ(out.payload->parameterName, "Gain");
            }
            else
            {
                EXPECT_EQ(out.command, kCommandSetMode);
                EXPECT_EQ(out.name, "Mode_" + std::to_string(nextExpected) + "_with_a_name_beyond_small_buffers");
                // out still holds the previous update payload, so pop_front must replace every
                // field, including a null payload.
                EXPECT_EQ(out.payload, nullptr);
            }
            ++nextExpected;
        }
    }
    EXPECT_EQ(nextExpected, nextPushed);
}

TEST(SRRingBuffer, PopFromEmptyRingLeavesOutAlone)
{
    SRRingBuffer ring(3);
    CommandItem out = modeCommand("Untouched");
    EXPECT_TRUE(ring.empty());
    // A failed pop returns false and does not write to out.
    EXPECT_FALSE(ring.pop_front(out));
    EXPECT_EQ(out.name, "Untouched");
}

TEST(SRRingBuffer, RefusesASizeWithoutEntries)
{
    // Sizes -1 and 0 are refused at construction with a thrown text.
    for (int size : {-1, 0})
        EXPECT_EQ(ThrownText([&] { SRRingBuffer ring(size); }), "SRRingBuffer: the ring needs at least 1 entry.")
            << "size " << size;
}

TEST(SRRingBuffer, RingOfOneEntryIsAlwaysFull)
{
    SRRingBuffer ring(1);
    // With one entry and one slot always kept free, even the first push is refused.
    EXPECT_EQ(thrownText(ring, updateCommand(1.0)), kFullText);
    EXPECT_TRUE(ring.empty());
    CommandItem out;
    EXPECT_FALSE(ring.pop_front(out));
}

TEST(SRRingBuffer, QueuedPayloadsAreFreedWithTheRing)
{
    // The leak checker of the sanitizer build fails the run if they are not.
    auto ring = std::make_unique<SRRingBuffer>(8);
    for (int i = 0; i < 5; ++i)
        ring->push_back(updateCommand(i));
    CommandItem out;
    ASSERT_TRUE(ring->pop_front(out));
    ring.reset();
    EXPECT_EQ(payloadValue(out), 0.0);
}

TEST(SRRingBuffer, RefusedPushDoesNotBlockAPushFromAnotherThread)
{
    SRRingBuffer ring(3);
    ring.push_back(modeCommand("A"));
    ring.push_back(modeCommand("B"));
    // After this refused push, a push from another thread must still complete, so join returns.
    ASSERT_EQ(thrownText(ring, modeCommand("C")), kFullText);

    CommandItem out;
    ASSERT_TRUE(ring.pop_front(out));
    std::thread producer([&ring] { ring.push_back(modeCommand("D")); });
    producer.join();

    ASSERT_TRUE(ring.pop_front(out));
    // The order is B then D, because popping A made room for D behind B.
    EXPECT_EQ(out.name, "B");
    ASSERT_TRUE(ring.pop_front(out));
    EXPECT_EQ(out.name, "D");
}

TEST(SRRingBuffer, ConsumerSeesEveryProducerInItsOwnOrder)
{
    // Two producer threads push numbered changes into a small ring while this
    // thread consumes; a full ring makes a producer retry.
    constexpr int kItemsPerProducer = 5000;
    SRRingBuffer ring(16);
    auto produce = [&ring](double base) {
        for (int i = 0; i < kItemsPerProducer; ++i)
        {
            for (;;)
            {
                try
                {
                    ring.push_back(updateCommand(base + i));
                    break;
                }
                catch (const char*)
                {
                    std::this_thread::yield();
                }
            }
        }
    };
    std::thread first(produce, 0.0);
    std::thread second(produce, 1.0e6);

    // Producer 0 pushes 0 to 4999 and producer 1 pushes 1e6 to 1e6+4999. Starting at -1 and 1e6-1
    // makes the first expected values 0 and 1e6.
    std::vector<double> lastSeen = {-1.0, 1.0e6 - 1.0};
    int received = 0;
    CommandItem out;
    while (received < 2 * kItemsPerProducer)
    {
        if (!ring.pop_front(out))
        {
            std::this_thread::yield();
            continue;
        }
        const double value = payloadValue(out);
        // Values at or above 1e6 belong to the second producer. Each value must be exactly one
        // more than the last from its producer, which shows per-producer order with no loss or
        // duplication.
        const int producer = value >= 1.0e6 ? 1 : 0;
        EXPECT_EQ(value, lastSeen[producer] + 1.0);
        lastSeen[producer] = value;
        ++received;
    }
    first.join();
    second.join();
    EXPECT_TRUE(ring.empty());
}
