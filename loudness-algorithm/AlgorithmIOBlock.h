#pragma once

#include "AlgoBase.h"
#include "SRDataObject.h"

#include <cstdint>
#include <vector>

// AlgorithmIOBlock: the algorithm's boundary, last in the execution order.
// Its outputs are the host's input channels and its inputs are the
// algorithm's descriptor values. The run loop exchanges them with the block
// through two staging buffers of frame-count frames each:
//   host staging:       output count doubles per frame; the run loop writes
//                       the host samples (HostInputFrame), an execution loads
//                       them into the block's outputs;
//   descriptor staging: input count doubles per frame; an execution stores the
//                       block's inputs, the run loop reads them
//                       (DescriptorOutputFrame).
// Both cursors advance one frame per execution and wrap after frame count
// executions. So a host frame staged before an execution reaches the graph's
// first blocks in the next execution, and the values an execution stores are
// read by the run loop frame count executions later (with frame count 1:
// right after it).
//
// Data parameters:
//   "16E213D0"  frame count, a number >= 1 truncated towards zero; 1 after
//               construction. Refused with "11AB52CE" while started, and with
//               "929DE043" below 1, when not a number, or beyond 32 bits.
//               The current count again changes nothing; another count
//               reallocates both buffers.
//   "E28E4FAB"  initial output values ("InitOutputValue"): input count
//               numbers that Start writes into every descriptor frame, so the
//               run loop reads them until the graph has written its own.
//               Never set: the staging starts at 0. Any value is stored; one
//               that does not hold exactly input count numbers makes the block
//               not ready ("Invalid InitOutputValue value.").
//
// Threads: callbacks and lifecycle on the configuring thread; Execute and the
// staging accessors on the processing thread. Neither allocates.
class SRE4B035B0 : public AlgoBase
{
public:
    // 0 to 1024 inputs and outputs.
    explicit SRE4B035B0(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override;
    // Zeroes both buffers, fills every descriptor frame with the initial
    // output values (when set) and puts both cursors on frame 0.
    void Start() override;

    // One execution: stores the inputs in the descriptor staging, loads the
    // staged host frame into the outputs, advances and wraps the cursors.
    void Execute() noexcept;
    // Stages hostFrame (host channel count samples) and runs one execution
    // with descriptors (descriptor count values) in place of the inputs: what
    // the run loop's staging and Execute do when every input holds its value.
    void ExecuteWith(const double* descriptors, const double* hostFrame) noexcept;

    // The host frame the next execution loads: GetHostChannelCount() samples,
    // channel 0 first, for the run loop to fill.
    double* HostInputFrame() noexcept { return hostStaging_.data() + readPosition_; }
    // The descriptor frame the next execution overwrites: GetDescriptorCount()
    // values, the oldest ones stored, for the run loop to read.
    const double* DescriptorOutputFrame() const noexcept { return descriptorStaging_.data() + writePosition_; }

    // The algorithm's number of inputs: the block's outputs.
    std::int32_t GetHostChannelCount() const { return outputCount_; }
    // The algorithm's number of outputs: the block's inputs.
    std::int32_t GetDescriptorCount() const { return inputCount_; }
    std::int32_t GetFrameCount() const { return frameCount_; }
    // 1 ... frame count: the position of the current frame.
    std::int32_t GetFrameCounter() const { return frameCounter_; }

private:
    // Loads the staged host frame into the outputs; advances and wraps the cursors.
    void loadHostFrameAndAdvance() noexcept;
    void onFrameCountChanged(const DataParm& parm, const SRDataObject& value);
    // True when the initial output values hold exactly input count numbers.
    bool hasValidInitialValues() const;

    std::vector<double> hostStaging_;       // frame count x output count, frame-major
    std::vector<double> descriptorStaging_; // frame count x input count, frame-major
    std::int32_t frameCount_ = 0;
    std::int32_t inputCount_;
    std::int32_t outputCount_;
    std::int32_t frameCounter_ = 1;
    std::size_t readPosition_ = 0;  // element of the next frame in the host staging
    std::size_t writePosition_ = 0; // element of the next frame in the descriptor staging
    const SRDataObject* initialOutputValues_ = nullptr; // value of "E28E4FAB"; null while never set
};

using AlgorithmIOBlock = SRE4B035B0;
