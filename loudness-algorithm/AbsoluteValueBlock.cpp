/*
 * Implements a block that writes the magnitude of each input channel to the output of the same
 * index, either for one execution or for a run of executions.
 */
#include "AbsoluteValueBlock.h"

#include <cmath>

namespace
{
constexpr const char* kClassId = "2E1DEE57";
constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr std::int32_t kMaxChannels = 1024;
} // namespace

SRD24602C6::SRD24602C6(const BlockConstructionRecord& record)
    : AlgoBase(0, kMaxChannels, 0, kMaxChannels, false, kClassId, record)
{
    // Outputs are indexed by input channel, so unequal counts are refused at construction.
    if (record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;
}

void SRD24602C6::Execute() noexcept
{
    double* outputs = GetCurrentOutputFrame();
    const std::int32_t channelCount = GetNumInputs();
    for (std::int32_t c = 0; c < channelCount; ++c)
        outputs[c] = std::fabs(ReadInput(c));
}

void SRD24602C6::ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept
{
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < GetNumInputs(); ++c)
    {
        for (std::int32_t k = 0; k < executions; ++k)
            outputs[c][k] = std::fabs(inputs[c][k]);
        // The last execution's value becomes the block's current output, as after that many calls
        // of Execute; with executions below 1 the index would be -1.
        output[c] = outputs[c][executions - 1];
    }
}
