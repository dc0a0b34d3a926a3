#pragma once

#include "AlgoBase.h"
#include "Glider.h"
#include "PositiveZero.h"

#include <cstdint>
#include <memory>

// GainMatrixBlock: every output is a weighted sum of the inputs,
//   y[o] = sum over i, ascending, of x[i] * w(o * I + i)   (I the input count),
// with each weight held by a Glider so that new weights can be reached smoothly.
// In the loudness graph it sums the squared K-weighted channels with the
// BS.1770 channel weights.
//
// Data parameters:
//   "FF9F44F9"  the weights, numbers: a one-dimensional list of I x O weights
//               (for one input or one output only; element k is weight k), or
//               [O, I] column-major (element (o, i) at o + i * O). Weights start at 0.
//   "GLD_GainMatrixGlider"  kind, length and tolerance of the glide (AlgoBase::RegisterGlider).
//               All weights form one group under the first glider, so they
//               move together; with the default kind a new weight takes effect at once.
// Refusals (thrown texts; no weight changes):
//   "59A31F51" a one-dimensional list for a block with several inputs and outputs,
//   "1500EA26" a one-dimensional list whose length is not I x O,
//   "C38F3F85" a two-dimensional value that is not [O, I],
//   "582A0023" any other number of dimensions, or weights that are not numbers.
// Always ready; Start and Stop leave the weights as they are.
//
// Threads: the weights callback on the configuring thread; Execute and the
// glider steps on the processing thread. Execute is real-time safe.
class SR3CAE437B final : public AlgoBase
{
public:
    // 1 to 256 inputs and 1 to 256 outputs.
    explicit SR3CAE437B(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override { return nullptr; }

    // One execution: writes every output's weighted sum of this frame's inputs.
    void Execute() noexcept;
    // The same as executions calls of Execute, to the bit, with channel c's
    // input of execution k at inputs[c][k] instead of the connected output:
    // the output of execution k goes to outputs[c][k], and afterwards the
    // block's outputs hold the last ones. The weights must not move meanwhile
    // (no glider step between the executions). executions >= 1.
    void ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept;
    // The same, where the inputs of silentInputs are all +0.0: an input whose
    // term is then a zero is left out of the sums unread (a sum from 0.0 is
    // never -0.0, so adding a zero changes nothing).
    void ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                       SilentChannels silentInputs) noexcept;

    // The weight in use for input i in output o (0-based).
    double GetWeight(std::int32_t output, std::int32_t input) const
    {
        return gliders_[static_cast<std::size_t>(output) * inputCount_ + input].GetValue();
    }

private:
    void onWeightsChanged(const DataParm& parm, const SRDataObject& value);

    // I x O weights; glider o * I + i holds the weight of input i in output o.
    std::unique_ptr<Glider[]> gliders_;
    std::int32_t inputCount_;
    std::int32_t outputCount_;
};

using GainMatrixBlock = SR3CAE437B;
