#pragma once

#include "AlgoBase.h"
#include "PositiveZero.h"

#include <cstdint>
#include <vector>

// DecimatorBlock: filters every channel with an FIR filter and forms an output
// only on every R-th execution; in between the outputs hold their last values.
//
// y[n] = sum over j of c[j] * x[n - j] ("Normal"), or the largest of the
// products c[j] * x[n - j] ("Max"), evaluated on the executions at which the
// phase counter is 0: the first one after Start when the phase offset is 0.
// With one coefficient 1.0 and R = 1 the block passes its input through.
//
// Data parameters:
//   "39B54326"  FIR coefficients c0 ... cN-1, a one-dimensional list of numbers.
//               A list of another length empties the history.
//   "B3DDD87A"  downsampling rate R, a number >= 1 (truncated towards zero).
//   "37F8E895"  "Normal" or "Max" (exact); "Normal" after construction.
//   "5DBDE7C6"  phase offset in executions, read by Start (truncated); 0 after construction.
//   "19185CE8"  any value: clears the history.
// Refusals (thrown texts; the block keeps its previous settings):
//   "E4C40828" construction with unequal input and output counts,
//   "EEE934EE" coefficients that are not a one-dimensional list of numbers,
//   "B818C2D7" a rate below 1 (or not a number, or beyond 32 bits),
//   "16661943" a type other than "Normal" and "Max".
// Not ready while R or N is 0.
//
// Start clears the history, so a restarted stream does not begin with the
// previous stream's samples in its filter memory.
//
// Threads: callbacks and lifecycle on the configuring thread; Execute on the
// processing thread, never at the same time. Execute is real-time safe; memory
// is allocated only when the number of coefficients changes.
class SR2E8897F0 : public AlgoBase
{
public:
    // 1 to 128 inputs and as many outputs.
    explicit SR2E8897F0(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override;
    // Realigns the phase, resets the write position and clears the history.
    void Start() override;

    // One execution: stores this frame's inputs in the history and, on an
    // output frame, writes the filtered value of every channel.
    void Execute() noexcept;
    // The same as executions calls of Execute, to the bit, with channel c's
    // input of execution k at inputs[c][k] instead of the connected output:
    // the output of execution k (held on the executions between two outputs)
    // goes to outputs[c][k], and afterwards the block's outputs and history
    // are those the executions leave. A single coefficient with R = 1 (the
    // pass-through of 44.1 and 48 kHz) runs channel by channel. Otherwise each
    // channel's inputs are lined up after its history, and outputs are
    // formed side by side, each its own sum in the order Execute adds; the sum of
    // a channel whose whole history is +0.0 ("Normal" with finite
    // coefficients) is +0.0 and is not formed, so the silent channels of a
    // stereo programme cost almost nothing. executions >= 1.
    void ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept;
    // The same, where the channels of silentInputs have only +0.0 inputs.
    // Returns the channels whose outputs are all +0.0 and were not written:
    // those of silentInputs while PassesSilenceThrough(), otherwise none.
    SilentChannels ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                                 SilentChannels silentInputs) noexcept;
    // True when a channel of +0.0 inputs outputs +0.0 in every execution and
    // leaves the block's state as it found it: the "Normal" pass-through
    // with a finite coefficient (0.0 + c0 x is +0.0 for x = +0.0).
    bool PassesSilenceThrough() const;

    // Settings in force, for inspection.
    std::int32_t GetCoefficientCount() const { return coefficientCount_; }
    std::int32_t GetDownsamplingRate() const { return downsamplingRate_; }
    std::int32_t GetPhaseCounter() const { return phaseCounter_; }
    std::int32_t GetCombinationType() const { return combinationType_; }

private:
    // Executions that ExecuteFrames lines up at a time.
    static constexpr std::int32_t kLineExecutions = 256;

    // Channel c's output from its history: the sum or the largest of the products.
    double filterChannel(std::int32_t c) const noexcept;
    // ExecuteFrames with one coefficient and R = 1.
    void passThroughFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                           SilentChannels silentInputs = 0) noexcept;
    // ExecuteFrames for executions offset ... offset + count - 1, count <= kLineExecutions.
    void lineUpFrames(const double* const* inputs, double* const* outputs, std::int32_t offset,
                      std::int32_t count) noexcept;
    // lineUpFrames at a rate of two, "Normal": forms the outputs toForm[0] ...
    // from the line, 16 side by side while that many consecutive ones remain
    // (on the AVX2 path 32, then 16); returns the index in toForm of the first
    // one left.
    std::int32_t formEveryOtherSideBySide(std::int32_t n, const std::int32_t* formed, const std::int32_t* toForm,
                                          std::int32_t toFormCount, double* y) noexcept;
    void onCoefficientsChanged(const DataParm& parm, const SRDataObject& value);
    void onRateChanged(const DataParm& parm, const SRDataObject& value);
    void onTypeChanged(const DataParm& parm, const SRDataObject& value);
    void onClearRequested(const DataParm& parm, const SRDataObject& value);
    void clearHistory();

    std::vector<double> coefficients_; // c0 ... cN-1
    std::int32_t coefficientCount_ = 0; // N
    // channel count x N; row c holds the last N inputs of channel c as a ring
    // that is written backwards, so (writePosition_ + j) mod N is the input j executions ago.
    std::vector<double> history_;
    std::int32_t writePosition_ = 0;    // 0 ... N - 1
    std::int32_t downsamplingRate_ = 0; // R; 0 until set
    std::int32_t phaseCounter_ = 0;     // an output is formed when it is 0
    double* phaseOffset_ = nullptr;     // elements of "5DBDE7C6"; null unless it holds a number
    std::int32_t channelCount_;
    std::int32_t combinationType_ = 0; // 0 "Normal" (sum of products), 1 "Max" (largest product)
    bool coefficientsFinite_ = false;  // no coefficient is infinite or NaN
    // Per channel: how many of the newest inputs in the history are +0.0, up to N.
    std::vector<std::int32_t> zeroRuns_;
    // ExecuteFrames: one channel's N - 1 newest history values and up to
    // kLineExecutions inputs, in the order of time; sized with the coefficients.
    std::vector<double> line_;
    // The line's even-indexed inputs, then its odd-indexed ones (rate two).
    std::vector<double> phaseLines_;
};

using DecimatorBlock = SR2E8897F0;
