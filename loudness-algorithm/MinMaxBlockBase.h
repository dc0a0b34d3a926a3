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
    // True when ExecuteFrames serves the settings in force: a function is set
    // and the block has one output.
    bool CanExecuteFrames() const { return function_ != kFunctionNone && channelExtremes_.empty(); }
    // The same as executions calls of Execute, to the bit, with channel c's
    // input of execution k at inputs[c][k] instead of the connected output:
    // the extreme after execution k goes to output[k], and afterwards the
    // block's output holds the last one. Only while CanExecuteFrames().
    // executions >= 1.
    void ExecuteFrames(const double* const* inputs, double* output, std::int32_t executions) noexcept;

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
    static constexpr std::int32_t kFunctionNone = 0;
    static constexpr std::int32_t kFunctionMin = 1;
    static constexpr std::int32_t kFunctionMax = 2;
    static constexpr std::int32_t kModeGlobal = 0;
    static constexpr std::int32_t kModeSample = 1;
    static constexpr std::int32_t kModeChannelGlobal = 2;

    // The extreme of extreme and the values of channels 0 to count - 1 (value(c)).
    template <class Value>
    double extremeOf(double extreme, Value value, std::int32_t count) const noexcept;
    // ExecuteFrames in the modes that keep one running extreme: returns it.
    // beyond(value, extreme) is value when strictly beyond extreme, else
    // extreme (for doubles and for pairs); unreached starts each execution's
    // extreme: -infinity for "max", +infinity for "min", which every value
    // but NaN equals or passes.
    template <class Beyond>
    double runGlobal(const double* const* inputs, double* output, std::int32_t executions, double unreached,
                     Beyond beyond) const noexcept;
    void onFunctionChanged(const DataParm& parm, const SRDataObject& value);
    void onModeChanged(const DataParm& parm, const SRDataObject& value);

    double runningExtreme_ = 0.0;
    std::vector<double> channelExtremes_; // one per output; only with two or more outputs
    std::int32_t function_ = 0;
    std::int32_t mode_ = 0;
};
