#pragma once

#include "ValueIndexBase.h"

// The product's eight parameters in id order. The id of a parameter is kValueIndexBase plus its
// position, so 0 to 7 in the VST 2.4 build and 1 to 8 in the AAX build.
enum ProductParameter : int
{
    ParamTarget = 0,              // "Target", LUFS
    ParamMaxBoost = 1,            // "Max Boost", dB
    ParamMaxReduction = 2,        // "Max Reduction", dB
    ParamSMax = 3,                // "SMax", LUFS
    ParamTruePeakThreshold = 4,   // "TP Limiter Threshold", dBTP
    ParamTruePeakProfile = 5,     // "TP Limiter Profile": "Linear PCM", "AC3 Protect"
    ParamLoudnessUnit = 6,        // "Loudness Unit": "LUFS", "LKFS"
    ParamSurroundChannelOrder = 7, // "Surr. Ch. Order": Film, SMPTE/ITU, DTS
};

inline constexpr int kProductParameterCount = 8;

// The parameter id of a position in this build.
constexpr int parameterId(ProductParameter parameter)
{
    return kValueIndexBase + static_cast<int>(parameter);
}
