#include "KWeightingBlock.h"

#include "DataParmFunctor.h"

#include <algorithm>
#include <array>

namespace
{
constexpr const char* kClassId = "97941F69";
constexpr const char* kTypeParm = "45333ECD";
constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kBadType = "A58512B1";

} // namespace

SR7B382C00::SR7B382C00(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record), channelCount_(record.numInputs)
{
    if (record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;

    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kTypeParm, std::make_unique<DataParm>(kTypeParm, nullptr, DataParmElementBinding(),
                                                                 MakeDataParmFunctor(this, &SR7B382C00::onTypeChanged)));
    EnsureSampleRateParm();
    // The type callback waits for the sample rate and runs again after every change of it.
    parms.LinkCallbacks(DataParmFunctor<SR7B382C00>(this, &SR7B382C00::onTypeChanged),
                        DataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged));

    rlbState_.assign(static_cast<std::size_t>(channelCount_) * kStateValuesPerChannel, 0.0);
    shelfState_.assign(static_cast<std::size_t>(channelCount_) * kStateValuesPerChannel, 0.0);

    SetDataParm(kTypeParm, "RLB_PLUS_HIGH_SHELF");
}

void SR7B382C00::SampleRateChanged(const DataParm&, const SRDataObject&)
{
    computeCoefficients();
}

void SR7B382C00::Start()
{
    std::fill(rlbState_.begin(), rlbState_.end(), 0.0);
    std::fill(shelfState_.begin(), shelfState_.end(), 0.0);
}

void SR7B382C00::Execute() noexcept
{
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < channelCount_; ++c)
    {
        double* shelfState = shelfState_.data() + static_cast<std::size_t>(c) * kStateValuesPerChannel;
        double* rlbState = rlbState_.data() + static_cast<std::size_t>(c) * kStateValuesPerChannel;
        output[c] = filter(shelfState, rlbState, ReadInput(c));
    }
}

void SR7B382C00::onTypeChanged(const DataParm&, const SRDataObject& value)
{
    if (value.GetType() != SRDataTypeString || value.IsEmpty())
        throw kBadType;
    const std::string& text = value.Strings()[0];
    if (text == "RLB")
        filterType_ = kTypeRlb;
    else if (text == "HIGH_SHELF")
        filterType_ = kTypeHighShelf;
    else if (text == "RLB_PLUS_HIGH_SHELF")
        filterType_ = kTypeRlbPlusHighShelf;
    else
        throw kBadType;
    computeCoefficients();
}

void SR7B382C00::computeCoefficients()
{
    const double sampleRateHz = GetSampleRate();
    // Without a rate there is nothing to map to; the rate's own callback computes them later.
    if (!(sampleRateHz > 0.0))
        return;
    shelf_ = kWeightingShelfFor(sampleRateHz);
    rlb_ = kWeightingRlbFor(sampleRateHz);
    checkRestIsSteady();
}

void SR7B382C00::checkRestIsSteady() noexcept
{
    // One step of each section in use from rest, with the same code as every step.
    std::array<double, kStateValuesPerChannel> shelfState{};
    std::array<double, kStateValuesPerChannel> rlbState{};
    const double y = filter(shelfState.data(), rlbState.data(), 0.0);
    restIsSteady_ = isPositiveZero(y) && allPositiveZero(shelfState.data(), kStateValuesPerChannel) &&
                    allPositiveZero(rlbState.data(), kStateValuesPerChannel);
}
