#pragma once

#include "AlgoBase.h"

#include <cstdint>

// SamplePlayerBlock: a source without inputs that plays a matrix of samples
// to its outputs, one sample per output and execution: once after every
// start, every setting of "single" and every new matrix ("single"), in a loop
// ("repeat"), or not at all ("standby"). With nothing to play every output is
// 0. In the loudness graph it repeats [1.0], the constant the gating operators need.
//
// Data parameters:
//   "D62F6EEB"  the samples, numbers, with n outputs: [k] for n = 1 (k samples),
//               [n] for n > 1 (one sample per output), or [k, n] (k samples
//               per output; sample j of output r at j + r * k). Not set after
//               construction; a new matrix plays from its first sample.
//   "B6746EEA"  "standby", "single" or "repeat" (exact); "single" after
//               construction. "single" and "repeat" restart at the first sample;
//               "standby" keeps the position.
// Refusals (thrown texts; the previous value stays in force):
//   "36C82FE6" a matrix with no dimension or more than two, without samples,
//              or holding no numbers,
//   "5220FDB6" a matrix whose shape does not match the outputs,
//   "CE5BAC31" another play mode.
// Not ready until a matrix is set ("The matrix of samples must first be set.").
//
// Threads: callbacks on the configuring thread, Execute on the processing
// thread, never at the same time. Execute is real-time safe; it reads the
// samples in place.
class SR8048EE40 final : public AlgoBase
{
public:
    // No inputs and 1 to 2048 outputs.
    explicit SR8048EE40(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override;
    // Plays from the first sample again.
    void Start() override;

    // One execution: writes the samples at the position to every output (or 0) and moves on.
    void Execute() noexcept;

    // State, for inspection: the play mode (0 "standby", 1 "single", 2 "repeat"),
    // samples per output and the index of the next one.
    std::int32_t GetPlayMode() const { return playMode_; }
    std::int32_t GetSampleCount() const { return sampleCount_; }
    std::int32_t GetPosition() const { return position_; }

private:
    void onSamplesChanged(const DataParm& parm, const SRDataObject& value);
    void onPlayModeChanged(const DataParm& parm, const SRDataObject& value);

    std::int32_t playMode_ = 1;
    std::int32_t outputCount_;
    double* samples_ = nullptr;    // elements of "D62F6EEB"; null until it holds numbers
    std::int32_t sampleCount_ = 0; // samples per output; 0 until a matrix is accepted
    std::int32_t position_ = 0;    // next sample to play, 0 ... sample count
};

using SamplePlayerBlock = SR8048EE40;
