#pragma once

#include "AlgoBase.h"
#include "SampleHistory.h"

#include <cstdint>
#include <vector>

// DelayBlock: delays every channel by the same time, n = floor(fs * t + 0.5)
// executions at the block's local rate fs; until a delayed value is available
// every channel outputs the initial value. A delay of 0 executions or less
// passes the input through in the same execution. In the loudness graph it
// holds the momentary and short-term loudness back by half and by the whole of
// their windows, starting from -120.
//
// Data parameters (numbers; "DataType" 2):
//   "68E278CD"  delay time t in seconds ("Min" 0); not set after construction.
//   "C550D5B7"  initial value, a single number; 0 after construction.
// Every change of either, and of the sample rate, rebuilds the lines: the
// delayed history is dropped and every line starts full of the initial value,
// as after a start. The delay time waits for the sample rate.
// Refusals (thrown texts; the previous value stays in force):
//   "E4C40828" construction with unequal input and output counts,
//   "6678FC64" an initial value that is not a single number, or a delay time
//              that holds no number, is NaN, or is too long to count in 32 bits.
// Not ready until the delay time is set ("The delay time has not been set.").
// Latency: n executions.
//
// Threads: callbacks on the configuring thread, Execute on the processing
// thread, never at the same time. Execute is real-time safe; rebuilding the
// lines allocates.
class SR05189D38 final : public AlgoBase
{
public:
    // 1 to 65536 inputs and as many outputs.
    explicit SR05189D38(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override;
    // Refills every line with its initial value.
    void Start() override;

    // One execution: writes every channel's value of n executions ago and stores this frame's.
    void Execute() noexcept;

    // Drops the lines and builds them anew for the delay time at the local
    // sample rate, every value the initial value; no lines for n <= 0.
    // Refused with "6678FC64" as above; the lines are unchanged then.
    void RebuildLines();

    // The delay in executions (0 without lines).
    std::int32_t GetDelayLength() const { return lines_.empty() ? 0 : lines_.front().GetSize(); }

private:
    void onDelayTimeChanged(const DataParm& parm, const SRDataObject& value);
    void onInitialValueChanged(const DataParm& parm, const SRDataObject& value);

    std::int32_t channelCount_;
    double* delayTimeSeconds_ = nullptr; // elements of "68E278CD"; null until it holds a number
    double* initialValue_ = nullptr;     // elements of "C550D5B7"
    std::vector<SampleHistory> lines_;   // one per channel, n values each; empty for no delay
};

using DelayBlock = SR05189D38;
