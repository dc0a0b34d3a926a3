#include "AlgoBase.h"

#include "DataParmFunctor.h"
#include "RoundExecutionRate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Every unconnected input points here, so it reads 0.0 in every frame.
const double kUnconnectedInputValue = 0.0;

// Added before truncating the running source-frame position, so that a sum of
// rate ratios that lands a hair below a whole frame still picks that frame.
constexpr double kFramePositionTolerance = 1e-9;
} // namespace

AlgoBase::AlgoBase(std::int32_t minInputs, std::int32_t maxInputs, std::int32_t minOutputs,
                   std::int32_t maxOutputs, bool option, const char* classId,
                   const BlockConstructionRecord& record)
    : minInputs_(minInputs), maxInputs_(maxInputs), minOutputs_(minOutputs), maxOutputs_(maxOutputs),
      option_(option), classId_(classId), parameters_(record.context, record.updatePhase),
      transmitters_(record.context, record.updatePhase), gliders_(this)
{
    if (record.numInputs < minInputs_ || record.numInputs > maxInputs_ || record.numOutputs < minOutputs_ ||
        record.numOutputs > maxOutputs_)
    {
        state_ = BlockStateFailed;
        throw "Number of input/output channels out of range.";
    }
    if (record.chunkSize < 1)
    {
        state_ = BlockStateFailed;
        throw "The chunk-size of a block must be at least 1.";
    }
    numInputs_ = record.numInputs;
    numOutputs_ = record.numOutputs;
    chunkSize_ = record.chunkSize;
    AllocateBuffers();
    inputConnections_.resize(static_cast<std::size_t>(numInputs_));
    outputReaders_.resize(static_cast<std::size_t>(numOutputs_));
    currentFrame_ = 0;
    state_ = BlockStateConstructed;
    gliders_.SetRegistry(record.gliderRegistry);
}

AlgoBase::~AlgoBase() = default;

void AlgoBase::Prepare()
{
}

void AlgoBase::SampleRateChanged(const DataParm&, const SRDataObject&)
{
}

void AlgoBase::Start()
{
}

void AlgoBase::Stop()
{
}

void AlgoBase::Reserved()
{
}

void AlgoBase::SetIdentifiers(const std::string& instanceName, const std::string& baseName)
{
    instanceName_ = instanceName;
    baseName_ = baseName;
}

void AlgoBase::AllocateBuffers()
{
    framesPerChunk_ = (executionRate_ <= 1.0) ? chunkSize_
                                              : static_cast<std::int32_t>(chunkSize_ * executionRate_ + 0.5);
    const auto frames = static_cast<std::size_t>(framesPerChunk_);
    inputPointers_.assign(frames * static_cast<std::size_t>(numInputs_), &kUnconnectedInputValue);
    outputBuffer_.assign(frames * static_cast<std::size_t>(numOutputs_), 0.0);
    lastWrittenFrame_.assign(static_cast<std::size_t>(numOutputs_), -1);
    outputsWritten_ = 0;
    buffersAllocated_ = true;
}

void AlgoBase::Connect(AlgoBase& source, const std::vector<std::int32_t>& sourceChannels,
                       const std::vector<std::int32_t>& destinationChannels)
{
    if (source.chunkSize_ != chunkSize_)
    {
        throw "Blocks created with different chunk-sizes can not be connected.";
    }
    if (state_ == BlockStateConstructed)
    {
        state_ = BlockStateConnected;
    }
    if (sourceChannels.size() != destinationChannels.size())
    {
        throw "nSourceChans must be equal to nDestinationChans.";
    }
    for (std::size_t i = 0; i < sourceChannels.size(); ++i)
    {
        if (sourceChannels[i] < 1 || sourceChannels[i] > source.numOutputs_)
        {
            throw "Source channel out of range.";
        }
        if (destinationChannels[i] < 1 || destinationChannels[i] > numInputs_)
        {
            throw "Destination channel out of range.";
        }
    }
    if (sourceChannels.empty())
    {
        return;
    }

    // Every pair is checked before anything changes. A destination named
    // twice in one request counts as connected by the earlier pair, so no
    // record is ever replaced while a source still lists it as a reader.
    std::vector<std::int32_t> requestedSource(static_cast<std::size_t>(numInputs_), 0);
    for (std::size_t i = 0; i < sourceChannels.size(); ++i)
    {
        const auto input = static_cast<std::size_t>(destinationChannels[i] - 1);
        const ChannelConnection* existing = inputConnections_[input].get();
        if (existing != nullptr)
        {
            if (existing->sourceExecutionIndex == source.executionIndex_ &&
                existing->sourceChannel == sourceChannels[i])
            {
                throw "The specified connection already exists (at least one channel).";
            }
            throw "The specified destination is already connected (at least one channel).";
        }
        if (requestedSource[input] != 0)
        {
            if (requestedSource[input] == sourceChannels[i])
            {
                throw "The specified connection already exists (at least one channel).";
            }
            throw "The specified destination is already connected (at least one channel).";
        }
        requestedSource[input] = sourceChannels[i];
    }

    const bool sameRate = (source.executionRate_ == executionRate_);
    const double sourceFramesPerFrame = source.executionRate_ / executionRate_;
    for (std::size_t i = 0; i < sourceChannels.size(); ++i)
    {
        const std::int32_t sourceChannel = sourceChannels[i] - 1;
        const std::int32_t input = destinationChannels[i] - 1;

        auto connection = std::make_unique<ChannelConnection>();
        connection->sourceValue = source.outputBuffer_.data() + sourceChannel;
        connection->sourceChannel = sourceChannels[i];
        connection->sourceExecutionIndex = source.executionIndex_;
        connection->destinationExecutionIndex = executionIndex_;
        connection->destinationChannel = destinationChannels[i];
        source.outputReaders_[static_cast<std::size_t>(sourceChannel)].insert(connection.get());

        double sourcePosition = 0.0;
        for (std::int32_t frame = 0; frame < framesPerChunk_; ++frame)
        {
            std::int32_t sourceFrame = frame;
            if (!sameRate)
            {
                sourceFrame = static_cast<std::int32_t>(sourcePosition + kFramePositionTolerance);
                sourcePosition += sourceFramesPerFrame;
            }
            // Never point past the source's buffer, whatever the two rates.
            sourceFrame = std::min(sourceFrame, source.framesPerChunk_ - 1);
            inputPointers_[static_cast<std::size_t>(frame) * numInputs_ + input] =
                source.outputBuffer_.data() + static_cast<std::size_t>(sourceFrame) * source.numOutputs_ +
                sourceChannel;
        }
        inputConnections_[static_cast<std::size_t>(input)] = std::move(connection);
    }
}

const ChannelConnection* AlgoBase::GetInputConnection(std::int32_t channel) const
{
    return inputConnections_.at(static_cast<std::size_t>(channel)).get();
}

std::size_t AlgoBase::GetOutputReaderCount(std::int32_t channel) const
{
    return outputReaders_.at(static_cast<std::size_t>(channel)).size();
}

void AlgoBase::WriteOutputHolding(std::int32_t channel, double value)
{
    const auto outputs = static_cast<std::size_t>(numOutputs_);
    const std::int32_t lastFrame = lastWrittenFrame_[static_cast<std::size_t>(channel)];
    if (lastFrame != -1)
    {
        const double held = outputBuffer_[static_cast<std::size_t>(lastFrame) * outputs + channel];
        std::int32_t frame = lastFrame;
        do
        {
            frame = (frame + 1) % framesPerChunk_;
            outputBuffer_[static_cast<std::size_t>(frame) * outputs + channel] = held;
        } while (frame != currentFrame_);
    }
    lastWrittenFrame_[static_cast<std::size_t>(channel)] = currentFrame_;
    outputsWritten_ = 1;
    outputBuffer_[static_cast<std::size_t>(currentFrame_) * outputs + channel] = value;
}

void AlgoBase::ClearOutputs()
{
    std::fill(outputBuffer_.begin(), outputBuffer_.end(), 0.0);
}

bool AlgoBase::FeedsOtherBlocks() const
{
    return std::any_of(outputReaders_.begin(), outputReaders_.end(),
                       [](const std::set<ChannelConnection*>& readers) { return !readers.empty(); });
}

double AlgoBase::SetExecutionRate(double rate, const std::string& roundingMode)
{
    // With a chunk size above 1 a new rate reallocates the buffers: that is
    // refused once inputs are connected (past state 1) and once other blocks
    // read the outputs, whose input pointers would be left on freed memory.
    if (chunkSize_ != 1 && (state_ != BlockStateConstructed || FeedsOtherBlocks()))
    {
        throw "Cannot set the execution-rate after making audio-connection(s).";
    }
    const double rounded = RoundExecutionRate(rate, chunkSize_, roundingMode);
    if (chunkSize_ != 1)
    {
        if (rounded > 1.0 &&
            chunkSize_ * rounded + 0.5 > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        {
            throw "The requested execution rate cannot be used with the current chunkSize.";
        }
        executionRate_ = rounded;
        AllocateBuffers();
    }
    else
    {
        executionRate_ = rounded;
    }
    return executionRate_;
}

void AlgoBase::SetLocalSampleRate(double sampleRateHz)
{
    EnsureSampleRateParm();
    const double oldSampleRateHz = localSampleRateHz_;
    localSampleRateHz_ = sampleRateHz;
    try
    {
        parameters_.SetDataParm(kSampleRateParmName, std::make_unique<SRDataObject>(sampleRateHz));
    }
    catch (...)
    {
        localSampleRateHz_ = oldSampleRateHz;
        throw;
    }
    gliders_.ReconfigureAll();
}

void AlgoBase::EnsureSampleRateParm()
{
    if (parameters_.HasDataParm(kSampleRateParmName))
    {
        return;
    }
    parameters_.RegisterDataParm(
        kSampleRateParmName,
        std::make_unique<DataParm>(kSampleRateParmName, nullptr, DataParmElementBinding(&sampleRateValue_),
                                   MakeDataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged)));
}

bool AlgoBase::IsInfrastructureReady() const
{
    return executionIndex_ != -1 && localSampleRateHz_ != -1.0 && numInputs_ != -1 && numOutputs_ != -1 &&
           buffersAllocated_;
}

bool AlgoBase::HasDataParm(const std::string& name) const
{
    return parameters_.HasDataParm(name);
}

void AlgoBase::SetDataParm(const std::string& name, std::unique_ptr<SRDataObject> value)
{
    parameters_.SetDataParm(name, std::move(value));
}

void AlgoBase::SetDataParm(const std::string& name, double value)
{
    parameters_.SetDataParm(name, std::make_unique<SRDataObject>(value));
}

void AlgoBase::SetDataParm(const std::string& name, const std::string& text)
{
    parameters_.SetDataParm(name, std::make_unique<SRDataObject>(text));
}

void AlgoBase::SetDataParm(const std::string& name, const char* text)
{
    parameters_.SetDataParm(name, std::make_unique<SRDataObject>(text));
}

const SRDataObject* AlgoBase::GetDataParm(const std::string& name) const
{
    return parameters_.GetDataParm(name);
}

bool AlgoBase::IsDataParmPending(const std::string& name) const
{
    return parameters_.IsDataParmPending(name);
}

std::vector<std::string> AlgoBase::GetParameterNames() const
{
    return parameters_.GetParameterNames();
}

bool AlgoBase::HasParmProperty(const std::string& parmName, const std::string& propertyName) const
{
    return parameters_.HasParmProperty(parmName, propertyName);
}

const SRDataObject* AlgoBase::GetParmProperty(const std::string& parmName, const std::string& propertyName) const
{
    return parameters_.GetParmProperty(parmName, propertyName);
}

void AlgoBase::SetParmProperty(const std::string& parmName, const std::string& propertyName,
                               std::unique_ptr<SRDataObject> value)
{
    parameters_.SetParmProperty(parmName, propertyName, std::move(value));
}

void AlgoBase::SetParmProperty(const std::string& parmName, const std::string& propertyName, double value)
{
    parameters_.SetParmProperty(parmName, propertyName, std::make_unique<SRDataObject>(value));
}

void AlgoBase::SetParmProperty(const std::string& parmName, const std::string& propertyName,
                               const std::string& text)
{
    parameters_.SetParmProperty(parmName, propertyName, std::make_unique<SRDataObject>(text));
}

void AlgoBase::SetParmProperties(const std::string& parmName, double minimum, double maximum, double defaultValue,
                                 const std::string& scale, const std::string& unit)
{
    if (!std::isnan(minimum))
    {
        SetParmProperty(parmName, "Min", minimum);
    }
    if (!std::isnan(maximum))
    {
        SetParmProperty(parmName, "Max", maximum);
    }
    if (!std::isnan(defaultValue))
    {
        SetParmProperty(parmName, "Default", defaultValue);
    }
    if (!scale.empty())
    {
        SetParmProperty(parmName, "Scale", scale);
    }
    if (!unit.empty())
    {
        SetParmProperty(parmName, "Unit", unit);
    }
}

void AlgoBase::ApplyDefaults()
{
    for (const std::string& name : GetParameterNames())
    {
        if (HasParmProperty(name, "Default"))
        {
            SetDataParm(name, std::make_unique<SRDataObject>(*GetParmProperty(name, "Default")));
        }
    }
}

void AlgoBase::RegisterTransmitterParm(const std::string& name)
{
    transmitters_.RegisterTransmitterParm(name);
}

std::uint8_t* AlgoBase::SetTransmitterForwarding(const std::string& name, int flag)
{
    return transmitters_.SetTransmitterForwarding(name, flag);
}

void AlgoBase::SetTransmitterCallback(TransmitterCallback callback, void* userData)
{
    transmitters_.SetTransmitterCallback(callback, userData);
}

void AlgoBase::TransmitParm(std::string_view name, const SRDataObject* value)
{
    transmitters_.TransmitParm(name, value, executionIndex_);
}
