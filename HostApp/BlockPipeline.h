// The file side of one pass, beside the plug-in: a reader thread reads the group's next blocks
// while the processing thread hands the current one to the plug-in, and in a correction pass a
// writer thread writes the blocks the plug-in has finished. The files see the same calls in the
// same order as when one thread does everything (AudioFileGroup::readBlock and writeBlock, one
// block of the group's block size at a time), so the output is the same, byte for byte.
//
// Memory: the two queues' blocks (AudioBlockQueue), allocated before the pass; the reader runs at
// most the read queue's slots ahead, the writer at most the write queue's slots behind.
//
// Ends: nextInput gives null at the end of the stream or after a read error (readFailed tells
// which). A failed write stops the writer; write and finishWriting then answer false. The
// destructor stops both threads and joins them, whatever state the pass is in: blocks read ahead
// and blocks not yet written are dropped (an aborted pass's outputs are removed by the caller).
//
// Threads: every member runs on the processing thread, which owns the pipeline. The group is
// used by the pipeline's threads until the destructor returns: the caller must not touch it
// before (its input and output buffers excepted, which the pipeline leaves to the caller).
#pragma once

#include "AudioBlockQueue.h"

#include <atomic>
#include <cstdint>
#include <thread>

class AudioFileGroup;

class BlockPipeline
{
public:
    // Starts reading group from where it stands (rewound) into reads, and with writeOutput
    // writing from writes to the group's open outputs. Both queues are prepared for the group's
    // block size here (they allocate only when it changed).
    BlockPipeline(AudioFileGroup& group, AudioBlockQueue& reads, AudioBlockQueue& writes, bool writeOutput);
    ~BlockPipeline();
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // The next block read (planar, kChannels buffers, a short last block zero-padded as by
    // readBlock) and its frames; the block of the previous call is given back. Null, with
    // frames 0, at the end of the stream or after a read error.
    float** nextInput(std::int32_t& frames);
    // After nextInput gave null: whether the stream ended in a read error (AudioFileGroup::readFailed).
    bool readFailed() const { return readFailed_.load(); }

    // Buffers for the plug-in's output of the current block. In a correction pass a free block
    // of the write queue (waiting while the writer is a whole queue behind); otherwise, and once
    // a write failed, the group's output buffers, which nothing writes to a file.
    float** outputBuffers();
    // Correction pass: hands the block of outputBuffers to the writer, which writes frames -
    // offset frames of it from frame offset on (AudioFileGroup::writeBlock). False when a write
    // has failed (this block's or an earlier one's) or the pass writes nothing.
    bool write(std::int32_t frames, std::int32_t offset);
    // Correction pass: waits until every block handed over is written. False when a write failed.
    bool finishWriting();

private:
    void readBlocks();
    void writeBlocks();
    void stop();

    AudioFileGroup& group_;
    AudioBlockQueue& reads_;
    AudioBlockQueue& writes_;
    const bool writing_;
    bool holdingInput_ = false;                  // a block of reads_ is in the processing thread's hands
    AudioBlockQueue::Block* pendingOutput_ = nullptr;  // the block of writes_ handed out by outputBuffers
    std::atomic<bool> readFailed_{false};
    std::atomic<bool> writeFailed_{false};
    std::thread reader_;
    std::thread writer_;
};
