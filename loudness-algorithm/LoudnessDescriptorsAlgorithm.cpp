#include "LoudnessDescriptorsAlgorithm.h"

#include <array>
#include <cassert>
#include <cmath>
#include <initializer_list>

namespace
{
// How a block's execution rate follows the sample-rate class.
enum class BlockRate
{
    Full,         // every frame
    LoudnessPath, // behind the decimator: every frame, or every second one at 88.2/96 kHz
    Gating,       // 60 times per second
};

struct BlockPlacement
{
    const char* instanceName; // the name modes and parameter calls address
    const char* baseName;     // the stem the framework would derive names from
    std::int32_t executionIndex;
    BlockRate rate;
};

// One row per block member, in construction order.
constexpr std::array<BlockPlacement, 31> kPlacements = {{
    {"3E2CB924", "3AA2BEF8", 1, BlockRate::Full},
    {"45333ECD", "65711486", 2, BlockRate::LoudnessPath},
    {"CA4F6D9F", "E86B891F", 3, BlockRate::LoudnessPath},
    {"AB19BEE7", "8E84883A", 4, BlockRate::LoudnessPath},
    {"88722A4B", "11495FCA", 5, BlockRate::LoudnessPath},
    {"FB302B54", "11495FCA", 6, BlockRate::LoudnessPath},
    {"11094181", "E86B891F", 7, BlockRate::Gating},
    {"697A8C7B", "5BE00C14", 22, BlockRate::Gating},
    {"B6A503DB", "E8A48342", 8, BlockRate::Gating},
    {"73827E20", "735BAF9F", 10, BlockRate::Gating},
    {"342204F0", "735BAF9F", 11, BlockRate::Gating},
    {"E3110368", "4DD60A5C", 12, BlockRate::Gating},
    {"A4B179B8", "4DD60A5C", 13, BlockRate::Gating},
    {"247DD7E9", "1586BEA9", 14, BlockRate::Gating},
    {"2C4E5490", "27AC387E", 9, BlockRate::Gating},
    {"A1DFE796", "E8A48342", 15, BlockRate::Gating},
    {"64F89A6D", "735BAF9F", 17, BlockRate::Gating},
    {"2358E0BD", "735BAF9F", 18, BlockRate::Gating},
    {"F46BE725", "4DD60A5C", 19, BlockRate::Gating},
    {"B3CB9DF5", "4DD60A5C", 20, BlockRate::Gating},
    {"330733A4", "1586BEA9", 21, BlockRate::Gating},
    {"3B34B0DD", "27AC387E", 16, BlockRate::Gating},
    {"79668E51", "11495FCA", 23, BlockRate::LoudnessPath},
    {"F6DF053C", "11495FCA", 24, BlockRate::LoudnessPath},
    {"6F6FCE9E", "17A59066", 25, BlockRate::Gating},
    {"5B9EA9F8", "11094181", 26, BlockRate::Gating},
    {"8E2F76E0", "75CE0D1D", 27, BlockRate::Full},
    {"F9B1EC3A", "10DE1746", 28, BlockRate::Full},
    {"91683140", "11094181", 29, BlockRate::Full},
    {"509507E0", "17A59066", 30, BlockRate::Full},
    {"825B9222", "825B9222", 31, BlockRate::Full},
}};

// Execution indices in the order the lifecycle passes and the process step
// visit the blocks. The index is a block's slot, not its turn: the sample
// player (22) runs before the first transmitter (8), and each histogram
// (9 and 16) after the operator that feeds it.
constexpr std::array<std::int32_t, 31> kRunOrder = {1,  2,  3,  4,  5,  6,  7,  22, 8,  10, 11, 12, 13, 14, 9, 15,
                                                    17, 18, 19, 20, 21, 16, 23, 24, 25, 26, 27, 28, 29, 30, 31};

constexpr const char* kIoFrameCountParm = "16E213D0";
constexpr std::int32_t kGliderStepIntervalFrames = 8;
constexpr std::int32_t kGliderCleanUpIntervalFrames = 1000;

// Connects source's output sourceChannels[i] to destination's input
// destinationChannels[i] (1-based), one channel pair per connection, in order.
void connectPairs(AlgoBase& source, std::initializer_list<std::int32_t> sourceChannels, AlgoBase& destination,
                  std::initializer_list<std::int32_t> destinationChannels)
{
    assert(sourceChannels.size() == destinationChannels.size());
    const std::int32_t* sourceChannel = sourceChannels.begin();
    for (const std::int32_t destinationChannel : destinationChannels)
        destination.Connect(source, {*sourceChannel++}, {destinationChannel});
}

} // namespace

LoudnessDescriptorsAlgorithm::LoudnessDescriptorsAlgorithm(const RateClass& rateClass, LoudnessProcessStep step)
    : rateClass_(rateClass), step_(step), segment_(std::make_unique<SegmentBuffers>()), decimator_(record(5, 5)),
      kWeighting_(record(5, 5)), squaring_(record(5, 5)), channelWeights_(record(5, 1)),
      momentaryWindow_(record(1, 1)), shortTermWindow_(record(1, 1)),
      loudnessMapping_(record(2, 2)), constantOne_(record(0, 1)), momentaryFanOut_(record(1, 1)),
      momentaryValueDelay_(record(1, 1)), momentaryGateDelay_(record(1, 1)), momentaryGate_(record(1, 1)),
      momentaryDelayedGate_(record(1, 1)), momentaryAccept_(record(3, 1)), integratedHistogram_(record(2, 2)),
      shortTermFanOut_(record(1, 1)), shortTermValueDelay_(record(1, 1)), shortTermGateDelay_(record(1, 1)),
      shortTermGate_(record(1, 1)), shortTermDelayedGate_(record(1, 1)), shortTermAccept_(record(3, 1)),
      rangeHistogram_(record(2, 3)), longWindow_(record(1, 1)), shortWindow_(record(1, 1)),
      shortWindowMaximum_(record(1, 1)), windowLevels_(record(2, 2)), truePeak_(record(5, 5)),
      lfeMagnitude_(record(1, 1)), channelLevels_(record(6, 6)), overallTruePeak_(record(5, 1)), io_(record(17, 6))
{
    // Gliding stays off until the manager starts the stream.
    SetActive(false);
    glidersAllowed_ = true;
    resetRunState();
    placeBlocks();
    executionSequence_.assign(kRunOrder.begin(), kRunOrder.end());
    // One staged frame: the run loop exchanges every frame with the graph.
    io_.SetDataParm(kIoFrameCountParm, 1.0);
    connectBlocks();
}

const BlockConstructionRecord& LoudnessDescriptorsAlgorithm::record(std::int32_t inputs, std::int32_t outputs)
{
    constructionRecord_.numInputs = inputs;
    constructionRecord_.numOutputs = outputs;
    constructionRecord_.chunkSize = 1;
    return constructionRecord_;
}

void LoudnessDescriptorsAlgorithm::placeBlocks()
{
    const std::array<AlgoBase*, kPlacements.size()> blocks = {
        &decimator_,           &kWeighting_,          &squaring_,           &channelWeights_,
        &momentaryWindow_,     &shortTermWindow_,     &loudnessMapping_,    &constantOne_,
        &momentaryFanOut_,     &momentaryValueDelay_, &momentaryGateDelay_, &momentaryGate_,
        &momentaryDelayedGate_, &momentaryAccept_,    &integratedHistogram_, &shortTermFanOut_,
        &shortTermValueDelay_, &shortTermGateDelay_,  &shortTermGate_,      &shortTermDelayedGate_,
        &shortTermAccept_,     &rangeHistogram_,      &longWindow_,         &shortWindow_,
        &shortWindowMaximum_,  &windowLevels_,        &truePeak_,           &lfeMagnitude_,
        &channelLevels_,       &overallTruePeak_,     &io_};

    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        blocks[i]->SetExecutionIndex(kPlacements[i].executionIndex);
        blocks[i]->SetIdentifiers(kPlacements[i].instanceName, kPlacements[i].baseName);
        AddBlock(blocks[i]);
    }
    const double loudnessPathRate = rateClass_.halfRateLoudnessPath ? 0.5 : 1.0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        double rate = 1.0;
        if (kPlacements[i].rate == BlockRate::LoudnessPath)
            rate = loudnessPathRate;
        else if (kPlacements[i].rate == BlockRate::Gating)
            rate = rateClass_.gatingExecutionRate;
        blocks[i]->SetExecutionRate(rate, "none");
    }
    for (AlgoBase* block : blocks)
        block->ApplyDefaults();
}

void LoudnessDescriptorsAlgorithm::connectBlocks()
{
    // The five host channels that count for loudness (channel 4, the
    // low-frequency effects, stays out), through decimation, K-weighting,
    // squaring and the channel-weighted sum.
    connectPairs(io_, {1, 2, 3, 5, 6}, decimator_, {1, 2, 3, 4, 5});
    connectPairs(decimator_, {1, 2, 3, 4, 5}, kWeighting_, {1, 2, 3, 4, 5});
    connectPairs(kWeighting_, {1, 2, 3, 4, 5}, squaring_, {1, 2, 3, 4, 5});
    connectPairs(squaring_, {1, 2, 3, 4, 5}, channelWeights_, {1, 2, 3, 4, 5});
    // Momentary (0.4 s) and short-term (3 s) mean power into loudness.
    connectPairs(channelWeights_, {1}, momentaryWindow_, {1});
    connectPairs(channelWeights_, {1}, shortTermWindow_, {1});
    connectPairs(momentaryWindow_, {1}, loudnessMapping_, {1});
    connectPairs(shortTermWindow_, {1}, loudnessMapping_, {2});
    // Momentary gating: the value 0.2 s late is collected while the current
    // value and the one 0.4 s late both pass the absolute gate.
    connectPairs(loudnessMapping_, {1}, momentaryFanOut_, {1});
    connectPairs(momentaryFanOut_, {1}, momentaryValueDelay_, {1});
    connectPairs(momentaryFanOut_, {1}, momentaryGateDelay_, {1});
    connectPairs(momentaryFanOut_, {1}, momentaryGate_, {1});
    connectPairs(momentaryGateDelay_, {1}, momentaryDelayedGate_, {1});
    connectPairs(momentaryGate_, {1}, momentaryAccept_, {1});
    connectPairs(momentaryDelayedGate_, {1}, momentaryAccept_, {2});
    connectPairs(constantOne_, {1}, momentaryAccept_, {3});
    connectPairs(momentaryValueDelay_, {1}, integratedHistogram_, {1});
    connectPairs(momentaryAccept_, {1}, integratedHistogram_, {2});
    // Short-term gating the same way, 1.5 s and 3 s late.
    connectPairs(loudnessMapping_, {2}, shortTermFanOut_, {1});
    connectPairs(shortTermFanOut_, {1}, shortTermValueDelay_, {1});
    connectPairs(shortTermFanOut_, {1}, shortTermGateDelay_, {1});
    connectPairs(shortTermFanOut_, {1}, shortTermGate_, {1});
    connectPairs(shortTermGateDelay_, {1}, shortTermDelayedGate_, {1});
    connectPairs(shortTermGate_, {1}, shortTermAccept_, {1});
    connectPairs(shortTermDelayedGate_, {1}, shortTermAccept_, {2});
    connectPairs(constantOne_, {1}, shortTermAccept_, {3});
    connectPairs(shortTermValueDelay_, {1}, rangeHistogram_, {1});
    connectPairs(shortTermAccept_, {1}, rangeHistogram_, {2});
    // The long window and the running maximum of the short window, as levels.
    connectPairs(channelWeights_, {1}, longWindow_, {1});
    connectPairs(channelWeights_, {1}, shortWindow_, {1});
    connectPairs(shortWindow_, {1}, shortWindowMaximum_, {1});
    connectPairs(longWindow_, {1}, windowLevels_, {1});
    connectPairs(shortWindowMaximum_, {1}, windowLevels_, {2});
    // True peak of the five loudness channels, the magnitude of channel 4,
    // the six levels and the overall maximum (without channel 4).
    connectPairs(io_, {1, 2, 3, 5, 6}, truePeak_, {1, 2, 3, 4, 5});
    connectPairs(io_, {4}, lfeMagnitude_, {1});
    connectPairs(truePeak_, {1, 2, 3}, channelLevels_, {1, 2, 3});
    connectPairs(lfeMagnitude_, {1}, channelLevels_, {4});
    connectPairs(truePeak_, {4, 5}, channelLevels_, {5, 6});
    connectPairs(channelLevels_, {1, 2, 3, 5, 6}, overallTruePeak_, {1, 2, 3, 4, 5});
    // The descriptor outputs; input 17 of the I/O block stays unconnected (output 16 is 0).
    connectPairs(loudnessMapping_, {1, 2}, io_, {1, 2});
    connectPairs(windowLevels_, {1, 2}, io_, {3, 4});
    connectPairs(integratedHistogram_, {1, 2}, io_, {5, 6});
    connectPairs(rangeHistogram_, {1, 2, 3}, io_, {7, 8, 9});
    connectPairs(overallTruePeak_, {1}, io_, {10});
    connectPairs(channelLevels_, {1, 2, 3, 4, 5, 6}, io_, {11, 12, 13, 14, 15, 16});
}

void LoudnessDescriptorsAlgorithm::resetRunState() noexcept
{
    chunkPosition_ = -1;
    gliderRegistry_.SetUpdateIntervals(kGliderStepIntervalFrames, kGliderCleanUpIntervalFrames);
    ResetCommandQueuePoll();
    loudnessPathGate_ = 0;
    momentaryGatingGate_ = 0;
    windowPathGate_ = 0;
    windowGatingGate_ = 0;
}

int LoudnessDescriptorsAlgorithm::Reset()
{
    resetRunState();
    return 0;
}

int LoudnessDescriptorsAlgorithm::GetNumInputs() const
{
    return io_.GetHostChannelCount();
}

int LoudnessDescriptorsAlgorithm::GetNumOutputs() const
{
    return io_.GetDescriptorCount();
}

int LoudnessDescriptorsAlgorithm::RunDouble(const double* const* inputs, double* const* outputs, int frames)
{
    return run(inputs, outputs, frames);
}

int LoudnessDescriptorsAlgorithm::RunFloat(const float* const* inputs, float* const* outputs, int frames)
{
    return run(inputs, outputs, frames);
}

template <class Sample>
int LoudnessDescriptorsAlgorithm::run(const Sample* const* inputs, Sample* const* outputs, int frames)
{
    if (step_ == LoudnessProcessStep::Fast)
    {
        runSegments(inputs, outputs, frames);
        return 0;
    }
    for (int frame = 0; frame < frames; ++frame)
        runFrame(inputs, outputs, frame);
    return 0;
}

template <class Sample>
void LoudnessDescriptorsAlgorithm::runFrame(const Sample* const* inputs, Sample* const* outputs, int frame)
{
    // The host frame goes in and the descriptor values of two frames ago
    // come out before the pass that moves both on.
    double* host = io_.HostInputFrame();
    for (std::int32_t channel = 0; channel < kHostChannels; ++channel)
        host[channel] = finiteOrSilence(inputs[channel][frame]);
    const double* descriptors = io_.DescriptorOutputFrame();
    for (std::int32_t output = 0; output < kDescriptorOutputs; ++output)
    {
        if (outputs[output] != nullptr)
            outputs[output][frame] = static_cast<Sample>(descriptors[output]);
    }

    // Chunk size 1: the graph runs on every frame.
    if (++chunkPosition_ == 0)
    {
        chunkPosition_ = -1;
        processStep();
    }
    serviceFrame();
}

void LoudnessDescriptorsAlgorithm::serviceFrame()
{
    gliderRegistry_.AdvanceFrame();
    PollCommandQueue();
}

void LoudnessDescriptorsAlgorithm::processStep() noexcept
{
    const std::int32_t gatingPeriod = rateClass_.gatingPeriodFrames;
    const bool halfRate = rateClass_.halfRateLoudnessPath;

    decimator_.Execute();
    // Every counter advances on every pass, whether the group before it ran or not.
    if (!halfRate || groupRuns(loudnessPathGate_, kHalfRatePeriodFrames))
    {
        kWeighting_.Execute();
        squaring_.Execute();
        channelWeights_.Execute();
        momentaryWindow_.Execute();
        shortTermWindow_.Execute();
    }
    if (groupRuns(momentaryGatingGate_, gatingPeriod))
        runMomentaryGatingGroup();
    if (!halfRate || groupRuns(windowPathGate_, kHalfRatePeriodFrames))
    {
        longWindow_.Execute();
        shortWindow_.Execute();
    }
    if (groupRuns(windowGatingGate_, gatingPeriod))
        runWindowGatingGroup();
    truePeak_.Execute();
    lfeMagnitude_.Execute();
    channelLevels_.Execute();
    overallTruePeak_.Execute();
    // Last: stores this pass's descriptor values and loads the staged host
    // frame for the first blocks of the next pass.
    io_.Execute();
}

void LoudnessDescriptorsAlgorithm::runMomentaryGatingGroup() noexcept
{
    loudnessMapping_.Execute();
    constantOne_.Execute();
    momentaryFanOut_.Execute();
    momentaryValueDelay_.Execute();
    momentaryGateDelay_.Execute();
    momentaryGate_.Execute();
    momentaryDelayedGate_.Execute();
    momentaryAccept_.Execute();
    integratedHistogram_.Execute();
    shortTermFanOut_.Execute();
    shortTermValueDelay_.Execute();
    shortTermGateDelay_.Execute();
    shortTermGate_.Execute();
    shortTermDelayedGate_.Execute();
    shortTermAccept_.Execute();
    rangeHistogram_.Execute();
}

void LoudnessDescriptorsAlgorithm::runWindowGatingGroup() noexcept
{
    shortWindowMaximum_.Execute();
    windowLevels_.Execute();
}

template void LoudnessDescriptorsAlgorithm::runFrame(const float* const*, float* const*, int);
template void LoudnessDescriptorsAlgorithm::runFrame(const double* const*, double* const*, int);
