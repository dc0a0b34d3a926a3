#include "KWeightingBlock.h"

#include "DataParmFunctor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* kClassId = "97941F69";
constexpr const char* kTypeParm = "45333ECD";
constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kBadType = "A58512B1";

constexpr std::int32_t kMaxChannels = 128;
constexpr std::int32_t kTypeRlb = 0;
constexpr std::int32_t kTypeHighShelf = 1;
constexpr std::int32_t kTypeRlbPlusHighShelf = 2;
constexpr std::size_t kStateValuesPerChannel = 4; // x[n-1], x[n-2], y[n-1], y[n-2]

// Below the smallest normal double a stored output only decays into
// denormals, which cost far more per operation; it is stored as 0 instead
// (the difference is under 1e-307 of full scale).
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

// One direct-form-I step: y = b0 v + b1 x1 + b2 x2 - a1 y1 - a2 y2, then the
// state shifts. The b terms are summed first, then the a terms subtracted.
inline double runSection(const BiquadCoefficients& k, double* state, double v)
{
    const double x1 = state[0];
    const double x2 = state[1];
    const double y1 = state[2];
    const double y2 = state[3];
    const double y = k.b0 * v + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
    state[1] = x1;
    state[0] = v;
    state[3] = y1;
    state[2] = std::fabs(y) < kSmallestNormal ? 0.0 : y;
    return y;
}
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
        const double x = ReadInput(c);
        double y;
        switch (filterType_)
        {
        case kTypeRlb:
            y = runSection(rlb_, rlbState, x);
            break;
        case kTypeHighShelf:
            y = runSection(shelf_, shelfState, x);
            break;
        default:
            y = runSection(rlb_, rlbState, runSection(shelf_, shelfState, x));
            break;
        }
        output[c] = y;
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
}
