/*
 * Implements the algorithm's boundary block, which exchanges values with the run loop through two
 * frame-major staging buffers sized by the frame count. onFrameCountChanged sizes the buffers, and
 * Start resets them and the cursors. Each execution stores the inputs at the write cursor, loads
 * the host frame at the read cursor into the outputs, and advances both cursors, which return to
 * frame 0 together after frame count executions.
 */
#include "AlgorithmIOBlock.h"

#include "DataParmFunctor.h"
#include "ParameterValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* kClassId = "C9F6035C";
constexpr const char* kFrameCountParm = "16E213D0";
constexpr const char* kInitialValuesParm = "E28E4FAB";
constexpr const char* kChangedWhileStarted = "11AB52CE";
constexpr const char* kBadFrameCount = "929DE043";

constexpr std::int32_t kMaxChannels = 1024;
// The frame count is set before the other parameters of the block are applied.
constexpr double kFrameCountUpdateOrder = -1.0;
} // namespace

SRE4B035B0::SRE4B035B0(const BlockConstructionRecord& record)
    : AlgoBase(0, kMaxChannels, 0, kMaxChannels, false, kClassId, record), inputCount_(record.numInputs),
      outputCount_(record.numOutputs)
{
    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kFrameCountParm,
                           std::make_unique<DataParm>(kFrameCountParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SRE4B035B0::onFrameCountChanged)));
    EnsureSampleRateParm();
    SetParmProperty(kFrameCountParm, "UpdateOrder", kFrameCountUpdateOrder);
    parms.RegisterDataParm(kInitialValuesParm, std::make_unique<DataParm>(kInitialValuesParm, &initialOutputValues_));
    // Setting 1 runs onFrameCountChanged, which allocates one frame of each buffer; frameCount_
    // starts at 0, so this count always counts as new.
    SetDataParm(kFrameCountParm, 1.0);
}

bool SRE4B035B0::hasValidInitialValues() const
{
    // Both the type and the exact count must match, because Start copies inputCount_ doubles from
    // this value into every frame.
    return initialOutputValues_->GetType() == SRDataTypeDouble &&
           initialOutputValues_->GetElementCount() == static_cast<std::uint64_t>(inputCount_);
}

const char* SRE4B035B0::GetNotReadyReason()
{
    if (initialOutputValues_ != nullptr && !hasValidInitialValues())
        return "Invalid InitOutputValue value.";
    return nullptr;
}

void SRE4B035B0::Start()
{
    // Zeroing covers the case with no initial values and clears samples staged during a previous
    // run.
    std::fill(hostStaging_.begin(), hostStaging_.end(), 0.0);
    std::fill(descriptorStaging_.begin(), descriptorStaging_.end(), 0.0);
    // Checked again: the value may have changed since the readiness check.
    if (initialOutputValues_ != nullptr && hasValidInitialValues() && inputCount_ > 0)
    {
        const double* values = initialOutputValues_->Doubles();
        // The loop steps one descriptor frame at a time, and the buffer holds whole frames of
        // inputCount_ values, so each copy fills exactly one frame; the inputCount_ > 0 test keeps
        // the step from being zero.
        for (auto frame = descriptorStaging_.begin(); frame != descriptorStaging_.end(); frame += inputCount_)
            std::copy(values, values + inputCount_, frame);
    }
    readPosition_ = 0;
    writePosition_ = 0;
    // The counter is 1-based: frame 1 is the one at element 0.
    frameCounter_ = 1;
}

void SRE4B035B0::Execute() noexcept
{
    double* descriptors = descriptorStaging_.data() + writePosition_;
    for (std::int32_t j = 0; j < inputCount_; ++j)
        descriptors[j] = ReadInput(j);
    loadHostFrameAndAdvance();
}

void SRE4B035B0::ExecuteWith(const double* descriptors, const double* hostFrame) noexcept
{
    // The host frame goes into the frame at the read cursor, so the load that follows puts it out
    // in this same execution.
    std::copy(hostFrame, hostFrame + outputCount_, HostInputFrame());
    std::copy(descriptors, descriptors + inputCount_, descriptorStaging_.data() + writePosition_);
    loadHostFrameAndAdvance();
}

void SRE4B035B0::loadHostFrameAndAdvance() noexcept
{
    // The write cursor moves before the wrap test, so DescriptorOutputFrame then points at the
    // oldest stored frame.
    writePosition_ += static_cast<std::size_t>(inputCount_);

    const double* host = hostStaging_.data() + readPosition_;
    double* outputs = GetCurrentOutputFrame();
    std::copy(host, host + outputCount_, outputs);
    readPosition_ += static_cast<std::size_t>(outputCount_);

    // For example, with frame count 3 the counter runs 1, 2, 3; the third execution makes it 4, so
    // it returns to 1 and both cursors return to 0.
    if (++frameCounter_ > frameCount_)
    {
        frameCounter_ = 1;
        readPosition_ = 0;
        writePosition_ = 0;
    }
}

void SRE4B035B0::onFrameCountChanged(const DataParm&, const SRDataObject& value)
{
    // Resizing while started would replace the buffers that the executions read and write.
    if (IsStarted())
        throw kChangedWhileStarted;
    const double* requested = firstNumber(&value);
    if (requested == nullptr)
        throw kBadFrameCount;
    // The count is truncated towards zero: 2.9 gives 2, and 0.5 gives 0, which the next test
    // refuses.
    const double count = std::trunc(*requested);
    // Also refuses NaN and counts that do not fit the 32-bit frame counter.
    if (!(count >= 1.0) || count > std::numeric_limits<std::int32_t>::max())
        throw kBadFrameCount;
    const auto n = static_cast<std::int32_t>(count);
    // Setting the same count keeps the buffers and cursors as they are.
    if (n == frameCount_)
        return;
    // Allocate both before changing anything, so a failed allocation leaves the block as it was.
    std::vector<double> host(static_cast<std::size_t>(outputCount_) * static_cast<std::size_t>(n));
    std::vector<double> descriptors(static_cast<std::size_t>(inputCount_) * static_cast<std::size_t>(n));
    // The swap puts the new zero-filled buffers in place, and the old ones are freed when the
    // locals go out of scope.
    hostStaging_.swap(host);
    descriptorStaging_.swap(descriptors);
    frameCount_ = n;
    readPosition_ = 0;
    writePosition_ = 0;
    frameCounter_ = 1;
}
