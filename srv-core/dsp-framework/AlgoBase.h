#pragma once

#include "BlockConstructionRecord.h"
#include "ChannelConnection.h"
#include "DataParm.h"
#include "DataParmRegistry.h"
#include "GliderTable.h"
#include "SRDataObject.h"
#include "TransmitterParms.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Glider;

// Name of the internal data parameter that carries a block's local sample
// rate in Hz; the '$' keeps it out of every parameter listing.
inline constexpr const char* kSampleRateParmName = "$SampleRate";

// Lifecycle states of a block (AlgoBase::GetState).
enum BlockState : std::int32_t
{
    BlockStateFailed = 0,              // construction failed
    BlockStateConstructed = 1,         // constructed
    BlockStateConnected = 2,           // Connect was called on it as destination
    BlockStatePrepared = 3,            // BlocksAux::PrepareBlocks
    BlockStateSampleRateConfirmed = 4, // BlocksAux::ConfirmSampleRates
    BlockStateReady = 5,               // BlocksAux::CheckBlocksReady
    BlockStateStarted = 6,             // BlocksAux::StartBlocks
    BlockStateStopped = 7,             // BlocksAux::StopBlocks
};

// The base of every processing block: channel counts, the frame buffers
// through which a block reads its inputs and writes its outputs, the
// connections from other blocks' outputs, execution index and rate, local
// sample rate, the block's two names, its lifecycle state, and its three
// tables (data parameters, transmitter parameters, gliders).
//
// Buffers are frame-major: the value of channel c in frame f is element
// f * channels + c. An unconnected input reads 0.0 in every frame. Channel
// numbers in Connect are 1-based; everywhere else channels and frames are 0-based.
//
// Failures are thrown as const char* texts (FormatErrorText.h).
//
// Threads: construction, connection, rates, parameters and the lifecycle run
// on the thread that drives the algorithm; ReadInput, WriteOutput and the
// output-frame access run on the processing thread. Buffers are allocated at
// construction and at a change of execution rate, never while processing;
// reading an input is one pointer dereference and writing an output one store.
class AlgoBase
{
public:
    // minInputs..maxInputs and minOutputs..maxOutputs: the channel counts the
    // block class accepts. option: a construction switch that nothing reads.
    // classId: a constant text naming the block class; the part before the
    // first ',' is the stem of generated instance names. A record whose counts
    // lie outside the ranges fails with
    // "Number of input/output channels out of range.", and one whose chunk
    // size is below 1 with "The chunk-size of a block must be at least 1."
    AlgoBase(std::int32_t minInputs, std::int32_t maxInputs, std::int32_t minOutputs, std::int32_t maxOutputs,
             bool option, const char* classId, const BlockConstructionRecord& record);
    AlgoBase(const AlgoBase&) = delete;
    AlgoBase& operator=(const AlgoBase&) = delete;
    virtual ~AlgoBase();

    // --- Operations the block classes give behaviour (the base does nothing) ---

    // Called once per preparation pass.
    virtual void Prepare();
    // Null when the block can run, else a constant text that says why not.
    virtual const char* GetNotReadyReason() = 0;
    // The callback of the "$SampleRate" data parameter; value holds the new
    // local sample rate in Hz.
    virtual void SampleRateChanged(const DataParm& parm, const SRDataObject& value);
    // Called after the framework has cleared the output buffer.
    virtual void Start();
    virtual void Stop();
    virtual void Reserved();

    // --- Names and place ---

    void SetIdentifiers(const std::string& instanceName, const std::string& baseName);
    const char* GetInstanceName() const { return instanceName_.c_str(); }
    const char* GetBaseName() const { return baseName_.c_str(); }
    const char* GetClassId() const { return classId_; }
    bool GetConstructionOption() const { return option_; }
    // -1 until the algorithm places the block; execution indices start at 1.
    void SetExecutionIndex(std::int32_t index) { executionIndex_ = index; }
    std::int32_t GetExecutionIndex() const { return executionIndex_; }

    // --- Channels and connections ---

    std::int32_t GetNumInputs() const { return numInputs_; }
    std::int32_t GetNumOutputs() const { return numOutputs_; }
    std::int32_t GetChunkSize() const { return chunkSize_; }
    std::int32_t GetFramesPerChunk() const { return framesPerChunk_; }

    // Called on the destination: connects source's output sourceChannels[i]
    // to this block's input destinationChannels[i] (1-based) for every i.
    // Checks everything before changing anything; failures:
    //   "Blocks created with different chunk-sizes can not be connected."
    //   "nSourceChans must be equal to nDestinationChans."
    //   "Source channel out of range." / "Destination channel out of range."
    //   "The specified connection already exists (at least one channel)."
    //   "The specified destination is already connected (at least one channel)."
    //     (also when one request names a destination channel twice)
    // A destination in state 1 becomes state 2 once the chunk sizes match,
    // even when a later check fails. One output may feed any number of inputs.
    void Connect(AlgoBase& source, const std::vector<std::int32_t>& sourceChannels,
                 const std::vector<std::int32_t>& destinationChannels);
    // The connection of input channel (0-based), or null when unconnected.
    const ChannelConnection* GetInputConnection(std::int32_t channel) const;
    // How many inputs of other blocks read output channel (0-based).
    std::size_t GetOutputReaderCount(std::int32_t channel) const;

    // The current frame: the one the block's next execution reads and writes.
    std::int32_t GetCurrentFrame() const { return currentFrame_; }
    void SetCurrentFrame(std::int32_t frame) { currentFrame_ = frame; }

    // Input channel (0-based) in the current frame. Real-time safe.
    double ReadInput(std::int32_t channel) const
    {
        return *inputPointers_[static_cast<std::size_t>(currentFrame_) * numInputs_ + channel];
    }
    // Writes output channel (0-based) in the current frame. Frames skipped
    // since the channel's last write first receive that last value, wrapping
    // round the chunk, so the output holds between executions. Real-time safe.
    void WriteOutput(std::int32_t channel, double value)
    {
        if (framesPerChunk_ == 1)
        {
            outputBuffer_[channel] = value;
            lastWrittenFrame_[channel] = 0;
            outputsWritten_ = 1;
            return;
        }
        WriteOutputHolding(channel, value);
    }
    // The current frame's output values, for blocks that store every output
    // in every execution (no hold bookkeeping). Real-time safe.
    double* GetCurrentOutputFrame()
    {
        return outputBuffer_.data() + static_cast<std::size_t>(currentFrame_) * numOutputs_;
    }
    // Output channel (0-based) in the current frame.
    double ReadOutput(std::int32_t channel) const
    {
        return outputBuffer_[static_cast<std::size_t>(currentFrame_) * numOutputs_ + channel];
    }
    const double* GetOutputBuffer() const { return outputBuffer_.data(); }
    // Sets every output value of every frame to 0.0. Real-time safe.
    void ClearOutputs();

    // --- Rates ---

    // Rounds rate (executions per frame) with RoundExecutionRate and stores
    // it; returns the rate now in force. Refused with
    // "Cannot set the execution-rate after making audio-connection(s)." when
    // the chunk size is not 1 and the block is past state 1 or already feeds
    // another block's inputs (its buffers would move under their pointers).
    double SetExecutionRate(double rate, const std::string& roundingMode);
    double GetExecutionRate() const { return executionRate_; }

    // Sets the local sample rate in Hz and the "$SampleRate" parameter, which
    // runs SampleRateChanged and every callback linked to it; a refusal
    // restores the old rate and propagates. Then every glider of the block is
    // configured for the new rate.
    void SetLocalSampleRate(double sampleRateHz);
    // The local sample rate in Hz; -1.0 until first set.
    double GetSampleRate() const { return localSampleRateHz_; }
    // Registers "$SampleRate" unless the block has it; block constructors call
    // it after each data parameter they register.
    void EnsureSampleRateParm();

    // --- State ---

    std::int32_t GetState() const { return state_; }
    void SetState(std::int32_t state) { state_ = state; }
    bool IsStarted() const { return state_ == BlockStateStarted; }
    // Placed, given a sample rate, and with its buffers.
    bool IsInfrastructureReady() const;

    // --- Data parameters (DataParmRegistry.h) ---

    DataParmRegistry& GetDataParmRegistry() { return parameters_; }
    const DataParmRegistry& GetDataParmRegistry() const { return parameters_; }
    bool HasDataParm(const std::string& name) const;
    void SetDataParm(const std::string& name, std::unique_ptr<SRDataObject> value);
    // Stored as a one-element number value.
    void SetDataParm(const std::string& name, double value);
    // Stored as a one-element text value.
    void SetDataParm(const std::string& name, const std::string& text);
    void SetDataParm(const std::string& name, const char* text);
    const SRDataObject* GetDataParm(const std::string& name) const;
    bool IsDataParmPending(const std::string& name) const;
    std::vector<std::string> GetParameterNames() const;
    bool HasParmProperty(const std::string& parmName, const std::string& propertyName) const;
    const SRDataObject* GetParmProperty(const std::string& parmName, const std::string& propertyName) const;
    void SetParmProperty(const std::string& parmName, const std::string& propertyName,
                         std::unique_ptr<SRDataObject> value);
    void SetParmProperty(const std::string& parmName, const std::string& propertyName, double value);
    void SetParmProperty(const std::string& parmName, const std::string& propertyName, const std::string& text);
    // Sets "Min", "Max" and "Default" unless NaN, "Scale" and "Unit" unless empty, in this order.
    void SetParmProperties(const std::string& parmName, double minimum, double maximum, double defaultValue,
                           const std::string& scale, const std::string& unit);
    // Sets every listed parameter that has a "Default" property to a copy of it, in name order.
    void ApplyDefaults();

    // --- Transmitter parameters (TransmitterParms.h) ---

    TransmitterParms& GetTransmitterParms() { return transmitters_; }
    void RegisterTransmitterParm(const std::string& name);
    std::uint8_t* SetTransmitterForwarding(const std::string& name, int flag);
    void SetTransmitterCallback(TransmitterCallback callback, void* userData);
    // Publishes value (still the caller's) under name with this block's execution index.
    void TransmitParm(std::string_view name, const SRDataObject* value);

    // --- Gliders (GliderTable.h) ---

    GliderTable& GetGliderTable() { return gliders_; }
    // Enters glider (may be null) in the block's table under name and
    // registers the glider parameter "GLD_" + name, linked after "$SampleRate".
    // A block without "$SampleRate" fails with "A block must register one or
    // more parameter-callbacks BEFORE calling RegisterGlider(...)."
    void RegisterGlider(const std::string& name, Glider* glider);
    // The callback of every glider parameter: configures the named glider (and its group).
    void GliderParmChanged(const DataParm& parm, const SRDataObject& value);

private:
    void AllocateBuffers();
    void WriteOutputHolding(std::int32_t channel, double value);
    bool FeedsOtherBlocks() const;

    // Permitted channel counts of the block class.
    std::int32_t minInputs_;
    std::int32_t maxInputs_;
    std::int32_t minOutputs_;
    std::int32_t maxOutputs_;
    bool option_;
    const char* classId_;
    // frames per chunk x outputs, frame-major.
    std::vector<double> outputBuffer_;
    // Points into the "$SampleRate" value's element storage; null until first set.
    double* sampleRateValue_ = nullptr;
    std::int32_t executionIndex_ = -1;
    std::string instanceName_;
    std::string baseName_;
    std::int32_t state_ = BlockStateConstructed;
    double localSampleRateHz_ = -1.0;
    double executionRate_ = 1.0; // executions per frame of the chunk
    std::int32_t numInputs_ = 0;
    std::int32_t numOutputs_ = 0;
    std::int32_t chunkSize_ = 1;      // frames per processing call
    std::int32_t framesPerChunk_ = 1; // chunk size, or chunk size x rate (rounded) above one execution per frame
    std::vector<std::int32_t> lastWrittenFrame_; // per output channel; -1 until first written
    std::int32_t outputsWritten_ = 0;
    std::int32_t currentFrame_ = 0;
    // frames per chunk x inputs, frame-major; each points at a source output or at the shared 0.0.
    std::vector<const double*> inputPointers_;
    std::vector<std::unique_ptr<ChannelConnection>> inputConnections_; // per input channel; null when unconnected
    std::vector<std::set<ChannelConnection*>> outputReaders_;          // per output channel; not owned
    bool buffersAllocated_ = false;
    DataParmRegistry parameters_;
    TransmitterParms transmitters_;
    GliderTable gliders_;
};
