#pragma once

#include "AlgoBase.h"

#include <cstdint>
#include <vector>

// The behaviour shared by MinMaxBlock and MinMaxBlock2: tracks the smallest or
// the largest value seen.
//
//   "global"          over all channels and all executions since the last
//                     start (or the last function set); output 0 carries it.
//   "sample"          over the channels of the current execution only; output 0.
//   "channel_global"  per channel since the last start; output c carries
//                     channel c. Only blocks with two or more outputs (as many
//                     as inputs) keep per-channel extremes: on a block with one
//                     output "channel_global" works as "global", which for a
//                     single input is the same thing.
// Comparisons are strict: an equal value changes nothing, NaN never replaces
// an extreme. The start value of an extreme is 1e38 for "min", -1e38 for "max".
//
// Data parameters:
//   "2CECF817"  function, "min" or "max" (exact); not set after construction.
//               Every set, even to the same function, resets the extremes.
//               Another text is refused with "89C7CEE7".
//   "6252FDFF"  mode, "global", "sample" or "channel_global" (exact); "global"
//               with one output, "channel_global" with more. The extremes keep
//               their values. Another text is refused with "84912EF2".
// Construction with two or more outputs and a different number of inputs
// fails with "AA114637". Not ready while no function is set, or with two or
// more outputs in a mode other than "channel_global".
//
// Threads: callbacks and lifecycle on the configuring thread; Execute on the
// processing thread. Execute allocates nothing.
class MinMaxBlockBase : public AlgoBase
{
public:
    const char* GetNotReadyReason() override;
    // Resets the extremes.
    void Start() override;

    void Execute() noexcept;

    // Every extreme back to the start value of the current function.
    void ResetExtremes() noexcept;

    // 0 not set, 1 "min", 2 "max".
    std::int32_t GetFunction() const { return function_; }
    // 0 "global", 1 "sample", 2 "channel_global".
    std::int32_t GetMode() const { return mode_; }

protected:
    // 1 to 1000 inputs and outputs.
    explicit MinMaxBlockBase(const BlockConstructionRecord& record);

private:
    void onFunctionChanged(const DataParm& parm, const SRDataObject& value);
    void onModeChanged(const DataParm& parm, const SRDataObject& value);
    void updateRunningExtreme(std::int32_t inputCount) noexcept;

    double runningExtreme_ = 0.0;
    std::vector<double> channelExtremes_; // one per output; only with two or more outputs
    std::int32_t function_ = 0;
    std::int32_t mode_ = 0;
};
