/*
 * Plays the accepted matrix one column per execution. onSamplesChanged checks the shape against
 * the output count and keeps the number of samples per output, and onPlayModeChanged sets the
 * mode. Execute writes, for each output r, the element at position + r × sample count, then
 * advances the position. Start, a new matrix and a "single" or "repeat" setting all rewind to the
 * first sample.
 */
#include "SamplePlayerBlock.h"

#include "DataParmFunctor.h"
#include "ParameterValues.h"

#include <limits>
#include <string>

namespace
{
constexpr const char* kClassId = "9FF21C78";
constexpr const char* kSamplesParm = "D62F6EEB";
constexpr const char* kPlayModeParm = "B6746EEA";

constexpr const char* kBadMatrix = "36C82FE6";
constexpr const char* kShapeMismatch = "5220FDB6";
constexpr const char* kBadPlayMode = "CE5BAC31";

constexpr std::int32_t kMaxOutputs = 2048;
constexpr std::int32_t kStandby = 0;
constexpr std::int32_t kSingle = 1;
constexpr std::int32_t kRepeat = 2;
} // namespace

SR8048EE40::SR8048EE40(const BlockConstructionRecord& record)
    : AlgoBase(0, 0, 1, kMaxOutputs, false, kClassId, record), outputCount_(record.numOutputs)
{
    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kSamplesParm,
                           std::make_unique<DataParm>(kSamplesParm, nullptr, &samples_,
                                                      MakeDataParmFunctor(this, &SR8048EE40::onSamplesChanged)));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kPlayModeParm,
                           std::make_unique<DataParm>(kPlayModeParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SR8048EE40::onPlayModeChanged)));
    EnsureSampleRateParm();

    SetDataParm(kPlayModeParm, "single");
}

const char* SR8048EE40::GetNotReadyReason()
{
    // A null reason means the block is ready; a count above 0 and a bound sample array are both
    // required.
    return sampleCount_ > 0 && samples_ != nullptr ? nullptr : "The matrix of samples must first be set.";
}

void SR8048EE40::Start()
{
    position_ = 0;
}

void SR8048EE40::Execute() noexcept
{
    if (playMode_ == kStandby || position_ >= sampleCount_)
    {
        for (std::int32_t r = 0; r < outputCount_; ++r)
            WriteOutput(r, 0.0);
        return;
    }
    const double* column = samples_ + position_;
    for (std::int32_t r = 0; r < outputCount_; ++r)
        WriteOutput(r, column[static_cast<std::size_t>(r) * sampleCount_]);
    // Repeat wraps to 0 after the last sample. Single leaves the position equal to the count, so
    // every later execution writes 0 until a start or a new setting rewinds it.
    if (++position_ == sampleCount_ && playMode_ == kRepeat)
        position_ = 0;
}

void SR8048EE40::onSamplesChanged(const DataParm&, const SRDataObject& value)
{
    const SRDataObject::Dimensions& dims = value.GetDimensions();
    if (dims.empty() || dims.size() > 2)
        throw kBadMatrix;
    std::int64_t count;
    // Examples with 2 outputs: [100, 2] gives 100 samples per output, [2] gives one sample per
    // output, and [3] is refused as a shape mismatch. With 1 output, [k] gives k samples.
    if (dims.size() == 2)
    {
        if (dims[1] != outputCount_)
            throw kShapeMismatch;
        count = dims[0];
    }
    else if (outputCount_ == 1)
    {
        count = dims[0];
    }
    else
    {
        if (dims[0] != outputCount_)
            throw kShapeMismatch;
        count = 1;
    }
    // Nothing to play, or samples that are not numbers: not a matrix of samples.
    if (value.GetType() != SRDataTypeDouble || value.IsEmpty() || count > std::numeric_limits<std::int32_t>::max())
        throw kBadMatrix;
    sampleCount_ = static_cast<std::int32_t>(count);
    position_ = 0;
}

void SR8048EE40::onPlayModeChanged(const DataParm&, const SRDataObject& value)
{
    const std::string* mode = firstText(&value);
    if (mode == nullptr)
        throw kBadPlayMode;
    const std::string& text = *mode;
    if (text == "standby")
    {
        playMode_ = kStandby;
        // Standby returns before the rewind below, so the position stays where it was.
        return;
    }
    if (text == "single")
        playMode_ = kSingle;
    else if (text == "repeat")
        playMode_ = kRepeat;
    else
        throw kBadPlayMode;
    position_ = 0;
}
