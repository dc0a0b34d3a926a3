#pragma once

#include "LoudnessDescriptorsAlgorithm.h"

// The four sample-rate classes of the loudness algorithm
// (LoudnessDescriptorsAlgorithm.h). Each is built by LoudnessAlgorithmFactory
// and completed by the mode of the same suffix (LoudnessModes.h).
//
// The 60-per-second blocks run at 60 / fs, kept as the stored constant of
// each class, so every 735, 800, 1470 or 1600 frames. At 88.2 and 96 kHz the
// loudness blocks behind the decimator run at rate 0.5, so they see 44.1 or
// 48 kHz and count the same samples as at those rates; the true-peak path
// always runs at the full rate.

class Algo_LoudnessDescriptorsTruepeak_44K final : public LoudnessDescriptorsAlgorithm
{
public:
    explicit Algo_LoudnessDescriptorsTruepeak_44K(LoudnessProcessStep step = LoudnessProcessStep::Fast)
        : LoudnessDescriptorsAlgorithm(kRateClass, step)
    {
    }

private:
    static constexpr RateClass kRateClass{0.001360544217687075, 735, false}; // 60 / 44100
};

class Algo_LoudnessDescriptorsTruepeak_48K final : public LoudnessDescriptorsAlgorithm
{
public:
    explicit Algo_LoudnessDescriptorsTruepeak_48K(LoudnessProcessStep step = LoudnessProcessStep::Fast)
        : LoudnessDescriptorsAlgorithm(kRateClass, step)
    {
    }

private:
    static constexpr RateClass kRateClass{0.00125, 800, false}; // 60 / 48000
};

class Algo_LoudnessDescriptorsTruepeak_88K final : public LoudnessDescriptorsAlgorithm
{
public:
    explicit Algo_LoudnessDescriptorsTruepeak_88K(LoudnessProcessStep step = LoudnessProcessStep::Fast)
        : LoudnessDescriptorsAlgorithm(kRateClass, step)
    {
    }

private:
    static constexpr RateClass kRateClass{0.0006802721088435374, 1470, true}; // 60 / 88200
};

class Algo_LoudnessDescriptorsTruepeak_96K final : public LoudnessDescriptorsAlgorithm
{
public:
    explicit Algo_LoudnessDescriptorsTruepeak_96K(LoudnessProcessStep step = LoudnessProcessStep::Fast)
        : LoudnessDescriptorsAlgorithm(kRateClass, step)
    {
    }

private:
    static constexpr RateClass kRateClass{0.000625, 1600, true}; // 60 / 96000
};
