#pragma once

#include <array>

// The four sample-rate classes of the loudness algorithm: the algorithm name
// for the factory and the name of the mode that fits it. A mode fits only the
// class of the same suffix.
struct LoudnessVariant
{
    double sampleRateHz;       // the rate the class serves
    const char* algorithmName; // what LoudnessAlgorithmFactory creates
    const char* modeName;      // what the loudness mode table holds
};

inline constexpr std::array<LoudnessVariant, 4> kLoudnessVariants = {{
    {44100.0, "Algo_LoudnessDescriptorsTruepeak_44K", "Mode_LoudnessDescriptorsTruepeak_44K"},
    {48000.0, "Algo_LoudnessDescriptorsTruepeak_48K", "Mode_LoudnessDescriptorsTruepeak_48K"},
    {88200.0, "Algo_LoudnessDescriptorsTruepeak_88K", "Mode_LoudnessDescriptorsTruepeak_88K"},
    {96000.0, "Algo_LoudnessDescriptorsTruepeak_96K", "Mode_LoudnessDescriptorsTruepeak_96K"},
}};
