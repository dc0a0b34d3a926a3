#pragma once

#include "AlgoBase.h"
#include "DataParmFunctor.h"

#include <cstdint>
#include <vector>

// What the two decibel block classes (DecibelBlock.h, DecibelBlock2.h) share:
// every channel is converted between a linear value and a level,
//   forward:  y = log10(x + 1e-15) * factor + offset
//   inverse:  y = 10 ^ ((x - offset) / factor)
// The bias 1e-15 sets the floor of the forward direction at -15 * factor + offset
// for an input of 0 (-300 for factor 20); other levels move by a negligible amount.
// IEEE arithmetic decides the rest: a forward input of -1e-15 gives minus
// infinity, a smaller one NaN, and factor 0 in the inverse direction divides by zero.
//
// Data parameters (each reads the first number of its value):
//   "FE8FBE7E"  factor; 20 after construction (20 for amplitudes, 10 for powers).
//   "6AD4907C"  direction: 0 forward, anything else (NaN too) inverse. "Default" 0,
//               "Min" 0, "Max" 1, "Scale" "lin"; forward until first set.
//   "5EA6CFE6"  offset; 0 after construction.
// Refusals (thrown texts; the previous setting stays in force):
//   "E4C40828" construction with unequal input and output counts,
//   "3A9B00F5" a value that holds no number.
// Always ready; keeps no signal history (ExecuteFrames keeps the last
// conversion of every channel, which a setting or a start forgets).
//
// Threads: callbacks on the configuring thread, Execute on the processing
// thread, never at the same time. Execute is real-time safe.
class DecibelBlockBase : public AlgoBase
{
public:
    const char* GetNotReadyReason() override { return nullptr; }
    // Forgets the conversions ExecuteFrames keeps.
    void Start() override;

    // One execution: converts this frame's input of every channel into its output.
    void Execute() noexcept;
    // The same as executions calls of Execute, to the bit, with channel c's
    // input of execution k at inputs[c][k] instead of the connected output:
    // the output of execution k goes to outputs[c][k], and afterwards the
    // block's outputs hold the last ones. A channel's input that equals the
    // one it converted last (the same value, or a zero of either sign, gives
    // the same result) is not converted again, so a channel whose value holds,
    // such as a silent one, costs no logarithm. executions >= 1.
    void ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept;
    // For a graph whose outputs are floats: equal to ExecuteFrames after
    // rounding every output to float (the block's outputs included), not to
    // the double bit. A forward level is taken from a fast logarithm whenever
    // its float is certain (SingleLevel.h), else, and for inputs outside the
    // logarithm's plain range and the inverse direction, it is converted as
    // ExecuteFrames converts. The conversions kept for held channels belong
    // to the entry that made them: a change of entry forgets them, so no
    // approximate level reaches a later ExecuteFrames. executions >= 1.
    void ExecuteFramesForSingleOutputs(const double* const* inputs, double* const* outputs,
                                       std::int32_t executions) noexcept;

    // Settings in force, for inspection.
    double GetFactor() const { return factor_; }
    bool IsInverse() const { return inverse_; }
    double GetOffset() const { return offset_; }

protected:
    // 1 to 1024 inputs and as many outputs.
    explicit DecibelBlockBase(const BlockConstructionRecord& record);

    // Registers the three parameters with callbacks bound to block (the most
    // derived object, so each block class has callbacks of its own class) and
    // sets the factor and the offset. Called by the constructor of each block class.
    template <class Block>
    void registerParameters(Block* block)
    {
        registerParameters(MakeDataParmFunctor<Block>(block, &DecibelBlockBase::onFactorChanged),
                           MakeDataParmFunctor<Block>(block, &DecibelBlockBase::onDirectionChanged),
                           MakeDataParmFunctor<Block>(block, &DecibelBlockBase::onOffsetChanged));
    }

private:
    // The forward or inverse conversion of x with the settings in force.
    double convert(double x) const noexcept;
    // Every channel converts again at its next ExecuteFrames.
    void forgetConversions() noexcept;
    // Forgets the kept conversions when the other entry made them.
    void keepConversionsFor(bool singleOutputs) noexcept;
    // Both entries' walk over the channels: a held channel is filled with
    // its kept conversion, a moving one goes to convertMoving(x, y, channel),
    // which keeps its last conversion.
    template <class ConvertMoving>
    void executeChannels(bool singleOutputs, const double* const* inputs, double* const* outputs,
                         std::int32_t executions, ConvertMoving convertMoving) noexcept;
    // The forward level of x for a float output: the fast one where its
    // float is certain, else convert(x).
    double singleLevel(double x, double t, double level, double bound) const noexcept;
    // The forward levels of count (1 to 8) inputs for a float output.
    void singleLevelGroup(const double* x, double* y, std::size_t count) const noexcept;
    // The forward levels of a moving channel for a float output.
    void singleLevels(const double* x, double* y, std::int32_t executions) const noexcept;
    // A channel's held input, as ExecuteFrames finds it: true (with outputs
    // filled) when every input of the run equals the one converted last.
    bool fillHeld(const double* x, double* y, std::int32_t executions, std::size_t channel) const noexcept;
    void registerParameters(std::unique_ptr<DataParmFunctorBase> factorCallback,
                            std::unique_ptr<DataParmFunctorBase> directionCallback,
                            std::unique_ptr<DataParmFunctorBase> offsetCallback);
    void onFactorChanged(const DataParm& parm, const SRDataObject& value);
    void onDirectionChanged(const DataParm& parm, const SRDataObject& value);
    void onOffsetChanged(const DataParm& parm, const SRDataObject& value);

    double factor_ = 20.0;
    bool inverse_ = false; // false: linear to level; true: level to linear
    double offset_ = 0.0;  // added to the level forward, subtracted from it inverse
    std::int32_t channelCount_;
    // ExecuteFrames: per channel the input converted last (NaN: none, as NaN
    // equals nothing) and its conversion.
    std::vector<double> convertedInputs_;
    std::vector<double> conversions_;
    // The kept conversions came from ExecuteFramesForSingleOutputs.
    bool conversionsForSingleOutputs_ = false;
};
