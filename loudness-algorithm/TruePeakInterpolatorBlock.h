#pragma once

#include "AlgoBase.h"
#include "FirstOrderCoefficientSet.h"
#include "SRDataObject.h"
#include "TruePeakFir.h"

#include <array>
#include <cstdint>

// TruePeakInterpolatorBlock: estimates, for every frame, the largest magnitude
// each channel reaches around the current sample, values between samples
// included, and outputs it per channel or as the largest over the channels.
//
// Interpolators ("59F53F56", compared exactly; "Allpass4" after construction):
//   "Allpass1", "Allpass2", "Allpass4": 1, 2 or 4 first-order allpass
//       sections in parallel on the input, cut-offs fs 0.45, then each further
//       one 0.85 times the previous; "Allpass1_optim": fs 0.288;
//       "Allpass2_optim": fs 0.423 and fs 0.279. A section with cut-off fc
//       delays low frequencies by 1 / tan(pi fc / fs) samples (0.16, 0.39,
//       0.61 and 0.85 for "Allpass4"), so the sections follow the signal at
//       points between the previous and the current sample. The peak is the
//       largest of |x| and the sections' magnitudes. Since each cut-off is a
//       fixed fraction of fs, the coefficients do not depend on the rate.
//   "FIR_BK": a 4-phase polyphase FIR (TruePeakFir.h).
//   Another text is refused with "3C127646".
// Data parameters:
//   "0A1C7D3E"  0 turns interpolation off (the peak is |x|); 0 to 1, "Default" 1.
//   "09F17B40"  0: sections in direct form, y = b1 x[n-1] + b0 x - a1 y[n-1];
//               otherwise the one-multiplier form (the negated output of the
//               same allpass; only magnitudes are used); 0 to 1, "Default" 1.
//   "58959578"  "None" (one peak per channel, after construction) or
//               "Maximum" (the largest on every output); another text is
//               refused with "861AF8FF".
// The design runs once the sample rate and all three design parameters have
// values, and again after every change of the rate. A refused value leaves
// the block as it was. Not ready with "None" and unequal channel counts.
//
// State: previous inputs, section states and the FIR history start at 0.
// Start clears previous inputs, the states of the sections in use and the FIR
// history. A type change while streaming keeps every state.
//
// Threads: callbacks and lifecycle on the configuring thread; Execute on the
// processing thread. Execute allocates nothing: per channel and frame, K
// sections of three multiplications (direct) or one (one-multiplier), or 32
// multiply-adds (FIR). Latency: none (each output is this frame's).
class SRE803A900 : public AlgoBase
{
public:
    static constexpr std::int32_t kMaxChannels = 8;
    static constexpr std::int32_t kMaxSections = 4;

    // 1 to 8 inputs, 1 to 8 outputs.
    explicit SRE803A900(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override;
    void Start() override;

    void Execute() noexcept;
    // True when ExecuteFrames serves the settings in force: one peak per
    // channel ("None") from the allpass sections or from |x| alone.
    bool CanExecuteFrames() const
    {
        return processingMode_ != kModeFir && combinationMode_ == kCombinationNone && inputCount_ == outputCount_;
    }
    // The same as executions calls of Execute, to the bit, with channel c's
    // input of execution k at inputs[c][k] instead of the connected output:
    // the peak of execution k goes to outputs[c][k], and afterwards the
    // block's outputs hold the last ones. Only while CanExecuteFrames().
    // Each channel's state stays in registers for the whole run. A channel at
    // rest (+0.0 as previous input and in every section state) whose inputs
    // are all +0.0 has peak +0.0 and is not computed, wherever one step of the
    // sections in force maps rest to rest (checked at every design); so the
    // channels a stereo programme leaves silent cost almost nothing.
    // executions >= 1.
    void ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept;

    // 0 off (|x| only), 1 allpass direct form, 2 allpass one-multiplier form, 3 FIR.
    std::int32_t GetProcessingMode() const { return processingMode_; }
    // 0 "None", 1 "Maximum".
    std::int32_t GetCombinationMode() const { return combinationMode_; }
    // Allpass sections in use: 0, 1, 2 or 4.
    std::int32_t GetSectionCount() const { return sectionCount_; }
    const FirstOrderCoefficientSet& GetCoefficientSet(std::int32_t section) const
    {
        return coefficientSets_[static_cast<std::size_t>(section)];
    }

private:
    static constexpr std::int32_t kModeOff = 0;
    static constexpr std::int32_t kModeDirect = 1;
    static constexpr std::int32_t kModeOneMultiplier = 2;
    static constexpr std::int32_t kModeFir = 3;
    static constexpr std::int32_t kCombinationNone = 0;

    // The processing mode and the allpass coefficients in force, read once for a run.
    struct Sections
    {
        std::int32_t mode;
        std::int32_t count;
        double b0[kMaxSections];
        double b1[kMaxSections];
        double a1[kMaxSections];
    };
    Sections sectionsInForce() const noexcept;
    // The peak of one channel's frame: |x| and, in the allpass modes, the
    // magnitudes of its sections, each stepped on its state with x and the
    // previous input: b1 x[n-1] + b0 x - a1 y[n-1] (direct) or the
    // one-multiplier form. Value: double, or DoublePair for two channels at once.
    template <class Value>
    static Value peakOf(const Sections& sections, Value x, Value& previous, Value* states) noexcept;
    // True when channel c's previous input and its section states are +0.0.
    bool channelAtRest(std::int32_t c) const noexcept;
    // Writes the outputs from the per-channel peaks and their maximum.
    void writePeaks(const double* peaks, double overall) noexcept;
    // ExecuteFrames' last step: the block's outputs hold the run's last peaks.
    void writeLastPeaks(double* const* outputs, std::int32_t executions) noexcept;
    // ExecuteFrames on the AVX2 path with four allpass sections: the moving
    // channels, each with its sections side by side in one register.
    void fourSectionFrames(const Sections& sections, const double* const* inputs, double* const* outputs,
                           std::int32_t executions, const std::int32_t* moving, std::int32_t movingCount) noexcept;
    // Sets restIsSteady_ for the processing mode and the sections in force.
    void checkRestIsSteady() noexcept;
    void onDesignChanged(const DataParm& parm, const SRDataObject& value);
    void onCombinationChanged(const DataParm& parm, const SRDataObject& value);

    std::array<double, kMaxChannels> previousInputs_{}; // x[n-1] per channel
    std::array<std::array<double, kMaxSections>, kMaxChannels> sectionStates_{}; // last output of section k of channel c
    std::array<FirstOrderCoefficientSet, kMaxSections> coefficientSets_;
    double* enable_ = nullptr;                   // elements of "0A1C7D3E"
    const SRDataObject* interpolatorType_ = nullptr; // value of "59F53F56"
    const SRDataObject* combination_ = nullptr;      // value of "58959578"
    double* structure_ = nullptr;                // elements of "09F17B40"
    std::int32_t processingMode_ = 0;
    std::int32_t combinationMode_ = 0;
    std::int32_t sectionCount_ = 0; // K
    // An allpass mode in which one step from rest outputs +0.0 in every section
    // and keeps the state at +0.0: ExecuteFrames may pass over channels at rest.
    bool restIsSteady_ = false;
    TruePeakFir fir_;
    std::int32_t inputCount_;
    std::int32_t outputCount_;
};

using TruePeakInterpolatorBlock = SRE803A900;
