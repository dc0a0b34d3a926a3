// The block queue between a pass's processing thread and its reader or writer thread: blocks
// arrive in order and whole, the producer never runs more than the queue's blocks ahead, the end
// comes only after every block was taken, and a cancel wakes a side that waits.

#include "AudioBlockQueue.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>

namespace {

constexpr std::int32_t kFrames = 480;

// Whether the future is still waiting after a short while (a side that must wait stays waiting).
template <typename T>
bool stillWaiting(const std::future<T>& result)
{
    return result.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
}

TEST(AudioBlockQueue, BlocksArriveInOrderWithTheirSamplesAndTheEndAfterTheLast)
{
    AudioBlockQueue queue(3);
    queue.prepare(kFrames);
    std::set<float*> buffers;
    for (std::int32_t block = 0; block < 3; ++block)
    {
        AudioBlockQueue::Block* empty = queue.acquireEmpty();
        ASSERT_NE(empty, nullptr);
        for (float* channel : empty->channels)
        {
            EXPECT_EQ(channel[kFrames - 1], 0.0f) << "prepared zero-filled";
            channel[kFrames - 1] = static_cast<float>(block);
            buffers.insert(channel);
        }
        empty->frames = block + 1;
        queue.publish();
    }
    EXPECT_EQ(buffers.size(), 3u * AudioBlockQueue::kChannels) << "every block and channel has its own buffer";
    queue.finish();
    for (std::int32_t block = 0; block < 3; ++block)
    {
        AudioBlockQueue::Block* full = queue.acquireFull();
        ASSERT_NE(full, nullptr) << "finished, but block " << block << " was not taken yet";
        EXPECT_EQ(full->frames, block + 1);
        EXPECT_EQ(full->channels[5][kFrames - 1], static_cast<float>(block));
        queue.release();
    }
    EXPECT_EQ(queue.acquireFull(), nullptr);

    // A reset queue starts again, empty, with the same blocks.
    queue.reset();
    AudioBlockQueue::Block* again = queue.acquireEmpty();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(buffers.count(again->channels[0]), 1u);
}

TEST(AudioBlockQueue, ProducerWaitsWhileEveryBlockIsTakenUntilOneIsReleased)
{
    AudioBlockQueue queue(2);
    queue.prepare(kFrames);
    for (int block = 0; block < 2; ++block)
    {
        ASSERT_NE(queue.acquireEmpty(), nullptr);
        queue.publish();
    }
    ASSERT_NE(queue.acquireFull(), nullptr);  // the consumer holds the first, the second is full

    std::future<AudioBlockQueue::Block*> third = std::async(std::launch::async, [&queue] { return queue.acquireEmpty(); });
    EXPECT_TRUE(stillWaiting(third)) << "the producer ran more blocks ahead than the queue holds";
    queue.release();
    ASSERT_EQ(third.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    AudioBlockQueue::Block* reused = third.get();
    ASSERT_NE(reused, nullptr);
    queue.publish();

    // The block the consumer gave back is the one refilled; the full one is next in line.
    AudioBlockQueue::Block* second = queue.acquireFull();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, reused);
    queue.release();
    EXPECT_EQ(queue.acquireFull(), reused);
}

struct CancelCase
{
    const char* name;
    bool producerWaits;  // else the consumer waits, on an empty queue
};

class CancelledQueue : public testing::TestWithParam<CancelCase>
{
};

TEST_P(CancelledQueue, WakesTheWaitingSideWithNothingAndStaysCancelled)
{
    const bool producerWaits = GetParam().producerWaits;
    AudioBlockQueue queue(1);
    queue.prepare(kFrames);
    if (producerWaits)
    {
        ASSERT_NE(queue.acquireEmpty(), nullptr);
        queue.publish();
    }
    std::future<AudioBlockQueue::Block*> waiting = std::async(std::launch::async, [&queue, producerWaits] {
        return producerWaits ? queue.acquireEmpty() : queue.acquireFull();
    });
    EXPECT_TRUE(stillWaiting(waiting));
    queue.cancel();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), nullptr);
    EXPECT_EQ(queue.acquireEmpty(), nullptr);
    EXPECT_EQ(queue.acquireFull(), nullptr) << "a cancelled queue drops its full blocks";
}

INSTANTIATE_TEST_SUITE_P(Sides, CancelledQueue,
                         testing::Values(CancelCase{"Producer", true}, CancelCase{"Consumer", false}),
                         mivotest::CaseName());

} // namespace
