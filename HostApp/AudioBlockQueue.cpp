/*
 * The queue runs its blocks as a ring. Every state change goes through change(), which updates the
 * counts under the mutex and wakes all waiters. The two acquire calls wait on that condition, and
 * slot maps the ever-growing counts onto the ring.
 */
#include "AudioBlockQueue.h"

#include <cassert>

AudioBlockQueue::AudioBlockQueue(std::int32_t slots) : blocks_(static_cast<std::size_t>(slots))
{
    assert(slots >= 1);
}

void AudioBlockQueue::prepare(std::int32_t blockFrames)
{
    assert(blockFrames > 0);
    // Emptied even when the size is kept, so each pass starts with no full blocks and no finished
    // or cancelled state.
    reset();
    if (blockFrames == blockFrames_)
        return;
    storage_.assign(blocks_.size() * kChannels, std::vector<float>(static_cast<std::size_t>(blockFrames), 0.0f));
    for (std::size_t block = 0; block < blocks_.size(); ++block)
    {
        for (std::size_t channel = 0; channel < kChannels; ++channel)
            blocks_[block].channels[channel] = storage_[block * kChannels + channel].data();
    }
    blockFrames_ = blockFrames;
}

void AudioBlockQueue::reset()
{
    std::lock_guard lock(mutex_);
    published_ = 0;
    released_ = 0;
    finished_ = false;
    cancelled_ = false;
}

AudioBlockQueue::Block* AudioBlockQueue::acquireEmpty()
{
    std::unique_lock lock(mutex_);
    // With 4 slots, published_ 5 and released_ 2, three blocks are taken, so the producer gets
    // slot 5 % 4 = 1.
    changed_.wait(lock, [this] { return cancelled_ || published_ - released_ < blocks_.size(); });
    return cancelled_ ? nullptr : &slot(published_);
}

void AudioBlockQueue::publish()
{
    change([this] { ++published_; });
}

void AudioBlockQueue::finish()
{
    change([this] { finished_ = true; });
}

AudioBlockQueue::Block* AudioBlockQueue::acquireFull()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || finished_ || released_ < published_; });
    return cancelled_ || released_ == published_ ? nullptr : &slot(released_);
}

void AudioBlockQueue::release()
{
    change([this] { ++released_; });
}

void AudioBlockQueue::cancel()
{
    change([this] { cancelled_ = true; });
}
