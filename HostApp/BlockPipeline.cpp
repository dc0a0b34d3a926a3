/*
 * Reads a group's blocks on a thread of its own and, in a correction pass, writes the finished
 * blocks on another, linked to the processing thread by two block queues. nextInput hands out
 * filled blocks of reads_ and gives each back on its next call. outputBuffers takes an empty block
 * of writes_, which write then publishes to the writer.
 */
#include "BlockPipeline.h"

#include "AudioFileGroup.h"

#include <pthread.h>

namespace {

// Names the calling thread for debuggers and profilers (at most 15 characters).
void nameThisThread(const char* name)
{
    ::pthread_setname_np(::pthread_self(), name);
}

} // namespace

// The loops pass a block's channel array straight to the group, so both must hold the same number
// of buffers.
static_assert(AudioBlockQueue::kChannels == AudioFileGroup::kMaxChannels,
              "a block carries every channel of a stream, as the group's buffers do");

BlockPipeline::BlockPipeline(AudioFileGroup& group, AudioBlockQueue& reads, AudioBlockQueue& writes, bool writeOutput)
    : group_(group), reads_(reads), writes_(writes), writing_(writeOutput)
{
    reads_.prepare(group_.blockSize());
    if (writing_)
        writes_.prepare(group_.blockSize());
    reader_ = std::thread([this] { readBlocks(); });
    if (writing_)
    {
        try
        {
            writer_ = std::thread([this] { writeBlocks(); });
        }
        catch (...)
        {
            // No destructor runs for a half-built pipeline: the reader is stopped here.
            stop();
            throw;
        }
    }
}

BlockPipeline::~BlockPipeline()
{
    stop();
}

void BlockPipeline::stop()
{
    // The queues are cancelled before the joins: each thread leaves its loop only when its queue
    // gives no block, so joining first could wait on a thread still blocked in a queue.
    reads_.cancel();
    writes_.cancel();
    if (reader_.joinable())
        reader_.join();
    if (writer_.joinable())
        writer_.join();
}

void BlockPipeline::readBlocks()
{
    nameThisThread("mivo-pass-read");
    while (AudioBlockQueue::Block* block = reads_.acquireEmpty())
    {
        // A false read covers both the end of the stream and an error; readFailed_ is stored
        // before finish so that nextInput's caller can tell the two apart once it gets null.
        if (!group_.readBlockInto(block->channels.data(), block->frames))
        {
            readFailed_ = group_.readFailed();
            break;
        }
        reads_.publish();
    }
    reads_.finish();
}

void BlockPipeline::writeBlocks()
{
    nameThisThread("mivo-pass-write");
    while (AudioBlockQueue::Block* block = writes_.acquireFull())
    {
        const bool written = group_.writeBlockFrom(block->channels.data(), block->frames, block->offset);
        writes_.release();
        if (!written)
        {
            // The processing thread may be waiting for a free block: it gets none and learns of
            // the failure at its next write.
            writeFailed_ = true;
            writes_.cancel();
            return;
        }
    }
}

float** BlockPipeline::nextInput(std::int32_t& frames)
{
    // The previous block stays with the caller until this call, so its buffers remain valid until
    // then.
    if (holdingInput_)
    {
        reads_.release();
        holdingInput_ = false;
    }
    AudioBlockQueue::Block* block = reads_.acquireFull();
    if (block == nullptr)
    {
        frames = 0;
        return nullptr;
    }
    holdingInput_ = true;
    frames = block->frames;
    return block->channels.data();
}

float** BlockPipeline::outputBuffers()
{
    pendingOutput_ = writing_ ? writes_.acquireEmpty() : nullptr;
    return pendingOutput_ != nullptr ? pendingOutput_->channels.data() : group_.outputBuffers();
}

bool BlockPipeline::write(std::int32_t frames, std::int32_t offset)
{
    // Null when the pass writes nothing or the write queue gave no block after a failure; the
    // output then went to the group's buffers and nothing is published.
    if (pendingOutput_ == nullptr)
        return false;
    pendingOutput_->frames = frames;
    pendingOutput_->offset = offset;
    pendingOutput_ = nullptr;
    writes_.publish();
    return !writeFailed_.load();
}

bool BlockPipeline::finishWriting()
{
    if (!writing_)
        return false;
    // finish lets the writer write the queued blocks and leave its loop; the join waits for the
    // last write.
    writes_.finish();
    if (writer_.joinable())
        writer_.join();
    return !writeFailed_.load();
}
