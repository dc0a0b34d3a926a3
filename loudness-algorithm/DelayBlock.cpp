/*
 * Implements a delay of the same number of executions on every channel. The constructor registers
 * the delay time and the initial value and links their callbacks, and RebuildLines turns the delay
 * time at the local rate into a rounded count of executions, building one SampleHistory of that
 * length per channel, or none for a zero delay. Execute swaps each input for its line's oldest
 * value, or copies inputs straight through when there are no lines. Start only refills the
 * existing lines.
 */
#include "DelayBlock.h"

#include "DataParmFunctor.h"
#include "ParameterValues.h"

#include <cmath>
#include <optional>

namespace
{
constexpr const char* kClassId = "37369A98";
constexpr const char* kDelayTimeParm = "68E278CD";
constexpr const char* kInitialValueParm = "C550D5B7";

constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kBadValue = "6678FC64";

constexpr std::int32_t kMaxChannels = 65536;
// "DataType" property value that marks a number parameter.
constexpr double kDataTypeNumber = 2.0;
} // namespace

SR05189D38::SR05189D38(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record), channelCount_(record.numInputs)
{
    // Refused before any parameter is registered.
    if (record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;

    DataParmRegistry& parms = GetDataParmRegistry();
    // delayTimeSeconds_ is bound as this parameter's elements; GetNotReadyReason and RebuildLines
    // read it through that pointer.
    parms.RegisterDataParm(kDelayTimeParm,
                           std::make_unique<DataParm>(kDelayTimeParm, nullptr, &delayTimeSeconds_,
                                                      MakeDataParmFunctor(this, &SR05189D38::onDelayTimeChanged)));
    EnsureSampleRateParm();
    SetParmProperty(kDelayTimeParm, "DataType", kDataTypeNumber);
    SetParmProperty(kDelayTimeParm, "Min", 0.0);
    parms.RegisterDataParm(kInitialValueParm,
                           std::make_unique<DataParm>(kInitialValueParm, nullptr, &initialValue_,
                                                      MakeDataParmFunctor(this, &SR05189D38::onInitialValueChanged)));
    EnsureSampleRateParm();
    SetParmProperty(kInitialValueParm, "DataType", kDataTypeNumber);

    // A new sample rate or initial value rebuilds the lines, and the delay
    // time is not turned into executions before the block has a rate.
    parms.LinkCallbacks(DataParmFunctor<SR05189D38>(this, &SR05189D38::onDelayTimeChanged),
                        DataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged));
    parms.LinkCallbacks(DataParmFunctor<SR05189D38>(this, &SR05189D38::onDelayTimeChanged),
                        DataParmFunctor<SR05189D38>(this, &SR05189D38::onInitialValueChanged));

    // Gives initialValue_ its elements, so once a delay time arrives RebuildLines finds an initial
    // value of 0.
    SetDataParm(kInitialValueParm, 0.0);
}

const char* SR05189D38::GetNotReadyReason()
{
    return delayTimeSeconds_ == nullptr ? "The delay time has not been set." : nullptr;
}

void SR05189D38::Start()
{
    for (SampleHistory& line : lines_)
        line.Fill();
}

void SR05189D38::Execute() noexcept
{
    // No lines means a delay of zero executions: each output is this execution's own input.
    if (lines_.empty())
    {
        for (std::int32_t c = 0; c < channelCount_; ++c)
            WriteOutput(c, ReadInput(c));
        return;
    }
    for (std::int32_t c = 0; c < channelCount_; ++c)
        WriteOutput(c, lines_[static_cast<std::size_t>(c)].Exchange(ReadInput(c)));
}

void SR05189D38::RebuildLines()
{
    if (delayTimeSeconds_ == nullptr || initialValue_ == nullptr)
        throw kBadValue;
    // For example, 48000 Hz times 0.4 s gives 19200 executions.
    const double executions = GetSampleRate() * *delayTimeSeconds_;
    // Infinity passes this check and is left to roundedCount.
    if (std::isnan(executions))
        throw kBadValue;
    std::int32_t length = 0;
    // Anything that rounds below one execution, however negative, means no delay.
    if (executions + 0.5 >= 1.0)
    {
        const std::optional<std::int32_t> count = roundedCount(executions);
        // A count that does not fit in 32 bits is refused here, before any line is touched.
        if (!count)
            throw kBadValue;
        length = *count;
    }

    // Built before the old lines go, so a failed allocation leaves them as they were.
    std::vector<SampleHistory> lines;
    if (length > 0)
    {
        lines.resize(static_cast<std::size_t>(channelCount_));
        for (SampleHistory& line : lines)
            line.Resize(length, *initialValue_);
    }
    // The swap puts the new lines in place, and the old ones are freed when the local vector goes
    // out of scope.
    lines_.swap(lines);
}

void SR05189D38::onDelayTimeChanged(const DataParm&, const SRDataObject& value)
{
    // A value that holds no number is refused before any rebuild.
    if (firstNumber(&value) == nullptr)
        throw kBadValue;
    RebuildLines();
}

void SR05189D38::onInitialValueChanged(const DataParm&, const SRDataObject& value)
{
    // Only the shape is checked here; this callback rebuilds nothing.
    if (!value.IsScalarDouble())
        throw kBadValue;
}
