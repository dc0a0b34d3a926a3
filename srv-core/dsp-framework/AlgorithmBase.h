#pragma once

#include "BlockConstructionRecord.h"
#include "GliderRegistry.h"
#include "SRBlockAdminBase.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class AlgoBase;
class SRAlgorithmManager;

// The base of every algorithm: an ordered set of connected blocks that the
// algorithm manager configures, starts and runs.
//
// A concrete algorithm builds its blocks as members with the construction
// record below, adds each with AddBlock, applies their defaults, connects them,
// fills the execution sequence and implements the run operations. The manager
// finds blocks by name here and drives the block lifecycle over the execution
// sequence.
//
// Failures are thrown as const char* texts (FormatErrorText.h).
//
// Threads: construction and configuration on the thread that drives the
// manager; RunDouble and RunFloat on the processing thread, never at the same
// time as a configuration call.
class AlgorithmBase : public SRBlockAdminBase
{
public:
    AlgorithmBase();
    ~AlgorithmBase() override;

    // --- Run operations of the concrete algorithm ---

    // Clears the run-time counters before every start; returns 0. Called with
    // the algorithm stopped; must not allocate.
    virtual int Reset() = 0;
    // Number of input and of output channels that RunDouble and RunFloat serve.
    virtual int GetNumInputs() const = 0;
    virtual int GetNumOutputs() const = 0;
    // Runs frames frames (0 or less does nothing) from one buffer per input
    // channel into one buffer per output channel; each buffer holds at least
    // frames samples. Processing thread; no allocation except in blocks that
    // publish values. Under the queued update strategy the run loop calls
    // PollCommandQueue once per frame. Returns 0.
    virtual int RunDouble(const double* const* inputs, double* const* outputs, int frames) = 0;
    virtual int RunFloat(const float* const* inputs, float* const* outputs, int frames) = 0;

    // --- Block administration ---

    // Places block and returns its execution index. A block at index -1 is
    // appended (the index becomes the list's length); a block at an index of
    // 1 or more is put there, growing the list with empty entries, and
    // replaces a block already there without notice. A block without instance
    // name is named first (NameBlock). The name is then entered in the name
    // index (an entry of the same name is overwritten). Failures, which change
    // nothing: null: "An AlgoBase pointer must be provided."; index 0 or below
    // -1: "A block can only be placed at execution index -1 (appended) or at 1 and above."
    std::int32_t AddBlock(AlgoBase* block);

    // Execution index of the block of that instance name. A name without
    // entry: "The specified block (%s) does not exist."
    std::int32_t GetBlockIndex(const std::string& instanceName) const;
    // The list entry at index; null when no block was placed there. An index
    // outside the list throws std::out_of_range("invalid vector subscript").
    AlgoBase* GetBlockAt(std::int32_t index) const;
    // Every placed block from index 1 on, in index order.
    std::vector<AlgoBase*> GetBlocks() const;
    // The block list itself, indexed by execution index (entry 0 null).
    const std::vector<AlgoBase*>& GetBlockList() const { return blockList_; }
    // Execution indices in the order the run loop and the lifecycle passes visit them.
    const std::vector<std::int32_t>& GetExecutionSequence() const { return executionSequence_; }

    // --- Link to the manager and gliding ---

    // Stores the owning manager (not owned). The run loop drains the manager's
    // command queue exactly when a manager is given whose parameter-update
    // strategy is 1 (queued) at this moment.
    void SetManager(SRAlgorithmManager* manager);
    SRAlgorithmManager* GetManager() const { return manager_; }
    bool IsCommandQueuePolled() const { return commandQueueFlag_; }

    // Gliding is on when active is true and the algorithm allows gliders.
    void SetActive(bool active);
    GliderRegistry& GetGliderRegistry() { return gliderRegistry_; }

    // Frames between two polls of the manager's command queue. A power of two
    // of about 2.7 ms at 48 kHz: queued changes arrive promptly while the poll
    // costs one compare per frame.
    static constexpr std::int32_t kCommandQueuePollFrames = 128;

protected:
    // One per frame of the run loop: every kCommandQueuePollFrames frames,
    // starting with the first frame after ResetCommandQueuePoll, applies the
    // changes queued in the manager. Errors of a queued change propagate.
    void PollCommandQueue()
    {
        if (!commandQueueFlag_)
            return;
        if (commandQueueCounter_ == 0)
        {
            commandQueueCounter_ = -kCommandQueuePollFrames;
            DrainCommandQueue();
        }
        ++commandQueueCounter_;
    }
    // Part of Reset: the next frame polls the command queue.
    void ResetCommandQueuePoll() { commandQueueCounter_ = 0; }
    // Frames up to and including the next one whose poll applies the queued
    // changes (1: this frame's); INT32_MAX while the run loop does not poll.
    std::int32_t FramesToCommandQueuePoll() const
    {
        return commandQueueFlag_ ? 1 - commandQueueCounter_ : std::numeric_limits<std::int32_t>::max();
    }

    std::vector<std::int32_t> executionSequence_; // filled by the concrete constructor
    std::int32_t chunkPosition_ = -1;             // frame position within the current chunk, for the run loop
    GliderRegistry gliderRegistry_;
    bool glidersAllowed_ = false; // the concrete constructor sets it
    // Handed to every block constructor; the update-phase word and the glider
    // registry are filled in here, the channel counts by the concrete constructor.
    BlockConstructionRecord constructionRecord_;

private:
    void DrainCommandQueue();

    SRAlgorithmManager* manager_ = nullptr;
    std::int32_t commandQueueCounter_ = 0; // counts up from -kCommandQueuePollFrames to the next poll
    bool commandQueueFlag_ = false;        // the run loop polls the manager's command queue
};
