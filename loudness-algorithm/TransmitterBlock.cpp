/*
 * Makes a pass-through block that copies input c to output c on every channel in Execute. Its data
 * parameter's callback runs separately whenever the parameter is set, and republishes that value
 * through the transmitter parameter.
 */
#include "TransmitterBlock.h"

#include "DataParmFunctor.h"

namespace
{
constexpr const char* kClassId = "800AD044";
constexpr const char* kValueParm = "35155862";
constexpr const char* kValueTransmitter = "AC5D9AA7";
constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr std::int32_t kMaxChannels = 16384;
} // namespace

SR473AD97A::SR473AD97A(const BlockConstructionRecord& record)
    : AlgoBase(0, kMaxChannels, 0, kMaxChannels, false, kClassId, record)
{
    // Execute indexes outputs by input index, so the counts must match; otherwise the constructor
    // throws the code text instead of building the block.
    if (record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;
    GetDataParmRegistry().RegisterDataParm(
        kValueParm, std::make_unique<DataParm>(kValueParm, nullptr, DataParmElementBinding(),
                                               MakeDataParmFunctor(this, &SR473AD97A::onValueChanged)));
    EnsureSampleRateParm();
    RegisterTransmitterParm(kValueTransmitter);
}

void SR473AD97A::Execute() noexcept
{
    // It runs at the gating rate in the loudness graph: WriteOutput keeps the
    // values held between executions whatever the chunk size.
    const std::int32_t channelCount = GetNumInputs();
    for (std::int32_t c = 0; c < channelCount; ++c)
        WriteOutput(c, ReadInput(c));
}

void SR473AD97A::onValueChanged(const DataParm&, const SRDataObject& value)
{
    TransmitParm(kValueTransmitter, &value);
}
