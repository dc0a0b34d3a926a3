#pragma once

#include "AlgoBase.h"
#include "BlockVectorPath.h"
#include "KWeightingCoefficients.h"
#include "PositiveZero.h"

#include <cstdint>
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
    // The same, where the channels of silentInputs have only +0.0 inputs:
    // those at rest are passed over without a look at their buffers. Returns
    // them; their outputs are all +0.0 and were not written.
    SilentChannels ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                                 SilentChannels silentInputs) noexcept;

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
    // executions steps of one channel.
    void filterOne(const double* input, double* output, std::int32_t channel, std::int32_t executions) noexcept;
    // ExecuteFrames for the moving channels two to a register: up to six
    // channels in one loop.
    void pairFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                    const std::int32_t* moving, std::int32_t movingCount) noexcept;
    // executions steps of kPairs pairs of channels in one loop: lanes holds
    // 2 kPairs channels, lane 2p and 2p + 1 forming pair p.
    template <std::int32_t kPairs>
    void filterPairs(const double* const* inputs, double* const* outputs, const std::int32_t* lanes,
                     std::int32_t executions) noexcept;
#if LOUDNESS_BLOCKS_AVX2_PATH
    // ExecuteFrames on the AVX2 path for the moving channels, four to a
    // register: up to eight channels in one loop.
    void quadFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                    const std::int32_t* moving, std::int32_t movingCount) noexcept;
#endif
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
