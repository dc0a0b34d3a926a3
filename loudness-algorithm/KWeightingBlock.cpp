#include "KWeightingBlock.h"

#include "DataParmFunctor.h"
#include "DoublePair.h"
#include "PositiveZero.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* kClassId = "97941F69";
constexpr const char* kTypeParm = "45333ECD";
constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kBadType = "A58512B1";

// Below the smallest normal double a stored output only decays into
// denormals, which cost far more per operation; it is stored as 0 instead
// (the difference is under 1e-307 of full scale).
double flushBelowNormal(double y)
{
    return std::fabs(y) < std::numeric_limits<double>::min() ? 0.0 : y;
}

// The same test lane by lane: |y| < min holds where -min < y < min (NaN fails both).
DoublePair flushBelowNormal(DoublePair y)
{
    constexpr double kMin = std::numeric_limits<double>::min();
    return (y < kMin) & (y > -kMin) ? DoublePair{} : y;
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

template <class Value>
inline Value SR7B382C00::runSection(const BiquadCoefficients& k, Value* state, Value v) noexcept
{
    const Value x1 = state[0];
    const Value x2 = state[1];
    const Value y1 = state[2];
    const Value y2 = state[3];
    const Value y = k.b0 * v + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
    state[1] = x1;
    state[0] = v;
    state[3] = y1;
    state[2] = flushBelowNormal(y);
    return y;
}

inline double SR7B382C00::filter(double* shelfState, double* rlbState, double x) const noexcept
{
    switch (filterType_)
    {
    case kTypeRlb:
        return runSection(rlb_, rlbState, x);
    case kTypeHighShelf:
        return runSection(shelf_, shelfState, x);
    default:
        return runSection(rlb_, rlbState, runSection(shelf_, shelfState, x));
    }
}

template <class Value, class Load, class Store>
inline void SR7B382C00::filterRun(Value* shelf, Value* rlb, Load load, Store store,
                                  std::int32_t executions) const noexcept
{
    switch (filterType_)
    {
    case kTypeRlb:
        for (std::int32_t k = 0; k < executions; ++k)
            store(k, runSection(rlb_, rlb, load(k)));
        break;
    case kTypeHighShelf:
        for (std::int32_t k = 0; k < executions; ++k)
            store(k, runSection(shelf_, shelf, load(k)));
        break;
    default:
        for (std::int32_t k = 0; k < executions; ++k)
            store(k, runSection(rlb_, rlb, runSection(shelf_, shelf, load(k))));
        break;
    }
}

inline bool SR7B382C00::channelAtRest(std::int32_t c) const noexcept
{
    const std::size_t offset = static_cast<std::size_t>(c) * kStateValuesPerChannel;
    const bool shelfAtRest =
        filterType_ == kTypeRlb || allPositiveZero(shelfState_.data() + offset, kStateValuesPerChannel);
    const bool rlbAtRest =
        filterType_ == kTypeHighShelf || allPositiveZero(rlbState_.data() + offset, kStateValuesPerChannel);
    return shelfAtRest && rlbAtRest;
}

void SR7B382C00::ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept
{
    // Channels at rest with silent input output +0.0; the others are filtered
    // two at a time, each pair's state in registers for the whole run.
    std::int32_t moving[kMaxChannels];
    const auto atRest = [this](std::int32_t c) { return restIsSteady_ && channelAtRest(c); };
    const std::int32_t movingCount = passOverSilentChannels(channelCount_, inputs, outputs, executions, atRest, moving);
    std::int32_t i = 0;
    for (; i + 1 < movingCount; i += 2)
    {
        const std::size_t a = static_cast<std::size_t>(moving[i]) * kStateValuesPerChannel;
        const std::size_t b = static_cast<std::size_t>(moving[i + 1]) * kStateValuesPerChannel;
        DoublePair shelf[kStateValuesPerChannel];
        DoublePair rlb[kStateValuesPerChannel];
        for (std::size_t v = 0; v < kStateValuesPerChannel; ++v)
        {
            shelf[v] = makePair(shelfState_[a + v], shelfState_[b + v]);
            rlb[v] = makePair(rlbState_[a + v], rlbState_[b + v]);
        }
        const double* xa = inputs[moving[i]];
        const double* xb = inputs[moving[i + 1]];
        double* ya = outputs[moving[i]];
        double* yb = outputs[moving[i + 1]];
        filterRun(
            shelf, rlb, [&](std::int32_t k) { return makePair(xa[k], xb[k]); },
            [&](std::int32_t k, DoublePair y) {
                ya[k] = y[0];
                yb[k] = y[1];
            },
            executions);
        for (std::size_t v = 0; v < kStateValuesPerChannel; ++v)
        {
            shelfState_[a + v] = shelf[v][0];
            shelfState_[b + v] = shelf[v][1];
            rlbState_[a + v] = rlb[v][0];
            rlbState_[b + v] = rlb[v][1];
        }
    }
    if (i < movingCount)
    {
        const std::size_t a = static_cast<std::size_t>(moving[i]) * kStateValuesPerChannel;
        double shelf[kStateValuesPerChannel];
        double rlb[kStateValuesPerChannel];
        std::copy_n(shelfState_.data() + a, kStateValuesPerChannel, shelf);
        std::copy_n(rlbState_.data() + a, kStateValuesPerChannel, rlb);
        const double* x = inputs[moving[i]];
        double* y = outputs[moving[i]];
        filterRun(
            shelf, rlb, [&](std::int32_t k) { return x[k]; }, [&](std::int32_t k, double value) { y[k] = value; },
            executions);
        std::copy_n(shelf, kStateValuesPerChannel, shelfState_.data() + a);
        std::copy_n(rlb, kStateValuesPerChannel, rlbState_.data() + a);
    }
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < channelCount_; ++c)
        output[c] = outputs[c][executions - 1];
}
