#pragma once

#include <cstdint>
#include <vector>

class AlgoBase;

// Runs the block lifecycle passes over an algorithm's blocks and hands the
// algorithm's sample rate to them.
//
// It works on the algorithm's block list (indexed by execution index; entry
// 0 and unplaced entries are null) and its execution sequence (execution
// indices in run order). Both are read at every call, so the algorithm may
// fill them after this object was made; they must outlive it. Owns nothing.
//
// The passes visit the blocks the sequence names, in sequence order. An index
// outside the list, or naming an empty entry, fails with std::out_of_range
// ("invalid vector subscript"). All other failures are const char* texts
// (FormatErrorText.h). A failing pass does not undo what it did before.
//
// Run on the thread that drives the algorithm, never while it streams.
class BlocksAux
{
public:
    BlocksAux(const std::vector<AlgoBase*>& blocks, const std::vector<std::int32_t>& executionSequence);

    // State 3 for every block not yet prepared: checks its infrastructure and
    // calls Prepare. Empty sequence: "A non-empty execution-sequence must first be set."
    void PrepareBlocks();
    // State 4 once each block's "$SampleRate" callback has run.
    void ConfirmSampleRates();
    // State 5 once each block is ready; systemChunkSize 0 skips the chunk-size test.
    void CheckBlocksReady(std::int32_t systemChunkSize);
    // State 6: clears each block's outputs and calls Start.
    void StartBlocks();
    // State 7 for every started block: calls Stop.
    void StopBlocks();
    // Gives every block of the list (index order, empty entries skipped) its
    // execution rate x sampleRateHz. sampleRateHz <= 0: "Invalid sample-rate."
    void SetSystemSampleRate(double sampleRateHz);

private:
    // The blocks of the sequence, in order, checked before any is touched.
    std::vector<AlgoBase*> SequenceBlocks() const;

    const std::vector<AlgoBase*>* blocks_;
    const std::vector<std::int32_t>* executionSequence_;
};
