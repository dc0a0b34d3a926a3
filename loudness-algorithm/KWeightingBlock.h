#pragma once

#include "AlgoBase.h"
#include "DoublePair.h"
#include "KWeightingCoefficients.h"
#include "PositiveZero.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// KWeightingBlock: the frequency weighting of ITU-R BS.1770 on every channel:
// the high-shelf pre-filter (stage 1) followed by the RLB high-pass (stage 2).
//
// The block keeps the two 48 kHz reference sections and maps them to its local
// sample rate (KWeightingCoefficients.h) whenever the rate or the filter type
// changes, so it serves 44.1 and 48 kHz alike (and the half-rate chains of
// 88.2 and 96 kHz).
//
// Data parameter "45333ECD": "RLB" (stage 2 only), "HIGH_SHELF" (stage 1 only)
// or "RLB_PLUS_HIGH_SHELF" (both; set by the constructor). Compared exactly;
// another text is refused with "A58512B1" and changes nothing. Its callback
// runs only once the sample rate is known, and again after every rate change.
// Construction with unequal input and output counts fails with "E4C40828".
// The block is always ready. Latency: none (each output is this frame's).
//
// Start clears the filter state. A change of type while streaming keeps each
// section's state: a section that comes into use continues from where it stopped.
//
// Threads: callbacks and lifecycle on the configuring thread; Execute on the
// processing thread, never at the same time. Execute is real-time safe.
class SR7B382C00 : public AlgoBase
{
public:
    // 1 to 128 inputs and as many outputs.
    explicit SR7B382C00(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override { return nullptr; }
    // Recomputes both sections for the new local sample rate.
    void SampleRateChanged(const DataParm& parm, const SRDataObject& value) override;
    // Clears the state of both sections.
    void Start() override;

    // One execution: filters this frame's input of every channel into its output.
    void Execute() noexcept;
    // The same as executions calls of Execute, to the bit, with channel c's
    // input of execution k at inputs[c][k] instead of the connected output:
    // the output of execution k goes to outputs[c][k], and afterwards the
    // block's outputs hold the last ones. Each channel's state stays in
    // registers for the whole run. A channel at rest (+0.0 in the four state
    // values of each section in use) whose inputs are all +0.0 outputs +0.0
    // without being filtered, wherever one step of the sections in force maps
    // rest to rest with output +0.0 (checked whenever the coefficients change);
    // so the channels a stereo programme leaves silent cost almost nothing.
    // executions >= 1.
    void ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept;

    // 0 "RLB", 1 "HIGH_SHELF", 2 "RLB_PLUS_HIGH_SHELF".
    std::int32_t GetFilterType() const { return filterType_; }
    // The sections in force, normalised to a0 = 1.
    const BiquadCoefficients& GetRlbCoefficients() const { return rlb_; }
    const BiquadCoefficients& GetShelfCoefficients() const { return shelf_; }

private:
    static constexpr std::int32_t kTypeRlb = 0;
    static constexpr std::int32_t kTypeHighShelf = 1;
    static constexpr std::int32_t kTypeRlbPlusHighShelf = 2;
    static constexpr std::size_t kStateValuesPerChannel = 4; // x[n-1], x[n-2], y[n-1], y[n-2]
    static constexpr std::int32_t kMaxChannels = 128;

    // One direct-form-I step: y = b0 v + b1 x1 + b2 x2 - a1 y1 - a2 y2, then
    // the state shifts. The b terms are summed first, then the a terms
    // subtracted. Value: double, or DoublePair for two channels at once.
    template <class Value>
    static Value runSection(const BiquadCoefficients& k, Value* state, Value v) noexcept;
    // Runs the sections of the filter type on the state of one channel; returns the output.
    double filter(double* shelfState, double* rlbState, double x) const noexcept;
    // executions steps of the sections of the filter type on one state, the
    // inputs from load(k), the outputs to store(k, y).
    template <class Value, class Load, class Store>
    void filterRun(Value* shelf, Value* rlb, Load load, Store store, std::int32_t executions) const noexcept;
    // True when the sections in use of channel c hold +0.0 in every state value.
    bool channelAtRest(std::int32_t c) const noexcept;
    void onTypeChanged(const DataParm& parm, const SRDataObject& value);
    void computeCoefficients();
    // Sets restIsSteady_ for the filter type and the coefficients in force.
    void checkRestIsSteady() noexcept;

    std::int32_t channelCount_;
    std::int32_t filterType_ = kTypeRlbPlusHighShelf;
    // One step from rest (zero state, input +0.0) outputs +0.0 and leaves the
    // state at +0.0 in every section in use: ExecuteFrames may pass over channels at rest.
    bool restIsSteady_ = false;
    BiquadCoefficients rlb_;
    // channel count x 4: x[n-1], x[n-2], y[n-1], y[n-2] of the RLB section per channel
    std::vector<double> rlbState_;
    BiquadCoefficients shelf_;
    // channel count x 4, the same for the shelf section
    std::vector<double> shelfState_;
};

using KWeightingBlock = SR7B382C00;

namespace kweighting_detail
{
// Below the smallest normal double a stored output only decays into
// denormals, which cost far more per operation; it is stored as 0 instead
// (the difference is under 1e-307 of full scale).
inline double flushBelowNormal(double y)
{
    return std::fabs(y) < std::numeric_limits<double>::min() ? 0.0 : y;
}

// The same test lane by lane: |y| < min holds where -min < y < min (NaN fails both).
inline DoublePair flushBelowNormal(DoublePair y)
{
    constexpr double kMin = std::numeric_limits<double>::min();
    return (y < kMin) & (y > -kMin) ? DoublePair{} : y;
}
} // namespace kweighting_detail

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
    state[2] = kweighting_detail::flushBelowNormal(y);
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
inline void SR7B382C00::filterRun(Value* shelf, Value* rlb, Load load, Store store, std::int32_t executions) const
    noexcept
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

inline void SR7B382C00::ExecuteFrames(const double* const* inputs, double* const* outputs,
                                      std::int32_t executions) noexcept
{
    // Channels at rest with silent input output +0.0; the others are filtered
    // two at a time, each pair's state in registers for the whole run.
    std::int32_t moving[kMaxChannels];
    std::int32_t movingCount = 0;
    for (std::int32_t c = 0; c < channelCount_; ++c)
    {
        if (restIsSteady_ && channelAtRest(c) && allPositiveZero(inputs[c], executions))
            std::fill_n(outputs[c], executions, 0.0);
        else
            moving[movingCount++] = c;
    }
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
