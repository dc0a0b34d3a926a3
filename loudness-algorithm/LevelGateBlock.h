#pragma once

#include "AlgoBase.h"
#include "SRDataObject.h"

#include <cstdint>

// LevelGateBlock: compares the level of input 0 with a threshold in dB, or,
// with two inputs, with the level of input 1 raised by the threshold.
//
//   output 0 (with 1 or 2 outputs): linear0 / (linear1 * threshold factor),
//            at least 1 exactly when the level reaches the threshold (up to
//            rounding); 0 when linear1 is exactly 0.
//   output 1 (with 2 outputs):       d = level0 - (level1 + threshold), dB.
// With one input, linear1 is 1.0 and level1 is 0 dB.
//
// Every crossing is announced on the transmitter parameter "B10F80CD": 1.0
// when d rises above 0 (d > 0 after d <= 0), 0.0 when it falls back to or
// below 0. Start sets the previous difference to -200 dB, so a level above
// the threshold at the first execution is announced as a rise.
//
// Data parameters:
//   "145FB0C2"  mode: 1 linear amplitudes, 2 linear powers, -1 amplitude
//               levels in dB, -2 power levels in dB; 1 after construction.
//               Anything else is refused with "B19A04FB".
//   "63A8E4AE"  threshold in dB, any number ("Default" 0). A value that is not
//               a number is refused with "B19A04FB" too. Its callback runs
//               again after every mode change, so the threshold factor
//               (10^(t/20) amplitude, 10^(t/10) power) follows the scale.
// Linear inputs become levels with -200 dB below 1e-10 (amplitude) or 1e-20
// (power); levels become linear values with 10^(L/20) or 10^(L/10).
//
// Threads: callbacks and lifecycle on the configuring thread; Execute on the
// processing thread. Execute allocates nothing; it publishes crossings through
// TransmitParm (one small map lookup, and the host callback when forwarded).
class SR9C1F7999 : public AlgoBase
{
public:
    // 1 or 2 inputs, 0 to 2 outputs.
    explicit SR9C1F7999(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override { return nullptr; }
    // The previous difference becomes -200 dB.
    void Start() override;

    void Execute() noexcept;

    double GetThresholdDb() const { return thresholdDb_; }
    double GetThresholdFactor() const { return thresholdFactor_; }
    bool IsAmplitudeScale() const { return amplitudeScale_; }
    bool HasLinearInputs() const { return linearInputs_; }

private:
    void onModeChanged(const DataParm& parm, const SRDataObject& value);
    void onThresholdChanged(const DataParm& parm, const SRDataObject& value);
    void computeThresholdFactor();
    // Level in dB and linear value of one input under the current mode.
    void readInput(std::int32_t channel, double& levelDb, double& linear) const;

    double thresholdDb_ = 0.0;
    double thresholdFactor_ = 1.0; // the threshold as a linear amplitude or power ratio
    double* mode_ = nullptr;       // elements of "145FB0C2"; the flags below are what Execute reads
    bool amplitudeScale_ = true;   // modes 1 and -1
    bool linearInputs_ = true;     // modes 1 and 2
    double previousDifferenceDb_ = -200.0;
    std::int32_t inputCount_;
    std::int32_t outputCount_;
    const SRDataObject falling_{0.0}; // announced when the level falls back to the threshold
    const SRDataObject rising_{1.0};  // announced when the level rises above it
};

using LevelGateBlock = SR9C1F7999;
