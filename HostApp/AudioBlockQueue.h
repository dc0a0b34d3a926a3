// A bounded queue of planar audio blocks from one producing thread to one consuming thread: the
// hand-over between the processing thread and the threads that read and write a pass's files.
// The blocks are allocated by prepare and handed over in place; their samples are never copied.
//
// A block goes round: acquireEmpty (the producer fills it) -> publish -> acquireFull (the consumer
// uses it) -> release -> free for the producer again. With slots blocks the producer runs at most
// slots blocks ahead of the consumer, so the memory is slots x kChannels x blockFrames floats
// whatever the programme's length.
//
// Threads: prepare and reset while neither side uses the queue; acquireEmpty, publish and finish
// on the producing thread; acquireFull and release on the consuming thread; cancel on either.
// Each call takes the queue's mutex for a few instructions only (no allocation or I/O under it);
// the two acquire calls wait on it. Not real-time safe.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class AudioBlockQueue
{
public:
    // The channels of a block: the most a stream has (AudioFileGroup::kMaxChannels).
    static constexpr std::int32_t kChannels = 6;

    struct Block
    {
        std::array<float*, kChannels> channels{};  // blockFrames floats each
        std::int32_t frames = 0;                   // the frames the block holds
        std::int32_t offset = 0;                   // frames at its start that are not to be written
    };

    // slots >= 1: the blocks that may be on their way at once.
    explicit AudioBlockQueue(std::int32_t slots);
    AudioBlockQueue(const AudioBlockQueue&) = delete;
    AudioBlockQueue& operator=(const AudioBlockQueue&) = delete;

    // Makes every block hold blockFrames floats per channel, zero-filled; nothing when it holds
    // that many already. blockFrames > 0. Allocates. Empties the queue (reset).
    void prepare(std::int32_t blockFrames);
    // Empties the queue and clears its finished and cancelled states. Never allocates.
    void reset();

    // Producer: the next block to fill; waits while every block is full or in the consumer's
    // hands. Null once the queue is cancelled.
    Block* acquireEmpty();
    // Producer: hands the block from acquireEmpty to the consumer.
    void publish();
    // Producer: no block follows; the consumer gets null once it has taken every full one.
    void finish();

    // Consumer: the oldest full block; waits while there is none. Null when the producer
    // finished and every full block was taken, or once the queue is cancelled.
    Block* acquireFull();
    // Consumer: gives the block from acquireFull back to the producer.
    void release();

    // Both sides get null from now on, and waiting ones are woken; blocks not taken are dropped.
    void cancel();

    std::int32_t blockFrames() const { return blockFrames_; }

private:
    Block& slot(std::uint64_t count) { return blocks_[static_cast<std::size_t>(count % blocks_.size())]; }
    // Applies update to the counts and states under the mutex, then wakes the other side.
    template <typename Update>
    void change(Update update)
    {
        {
            std::lock_guard lock(mutex_);
            update();
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Block> blocks_;
    std::vector<std::vector<float>> storage_;  // blocks x kChannels buffers
    std::int32_t blockFrames_ = 0;
    // Blocks published and released since the last reset: published_ - released_ blocks are full
    // or in the consumer's hands, so the producer's next block (published_) is free while that
    // is below the slot count, and the consumer's next (released_) is full while it is below
    // published_.
    std::uint64_t published_ = 0;
    std::uint64_t released_ = 0;
    bool finished_ = false;
    bool cancelled_ = false;
};
