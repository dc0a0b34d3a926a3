#pragma once

#include "ValueIndexBase.h"

// Status values the plug-in answers beyond its eight parameters, read-only, through the ordinary
// parameter channel (CSRVPlugInDSP::GetParameter), so that the editor and the bindings can follow
// the passes. The enumerators are positions; statusIndex gives the value index of this build
// (kValueIndexBase plus the position, so one higher in the AAX build).
enum ProductStatus : int
{
    StatusUnused8 = 8,                 // always 0
    StatusSourceRadarPosition = 9,     // write position of the source radar at its last read
    StatusProcessedRadarPosition = 10, // the same for the processed radar
    StatusUnused11 = 11,               // always 0
    StatusInputChannels = 12,          // number of input channels
    StatusRateSupported = 13,          // 1 at 44100, 48000 or 96000 Hz, else 0
    StatusAnalysisAvailable = 14,      // 1 while an analysis runs or its result is kept
    StatusCorrectionAvailable = 15,    // 1 while a correction runs or its result is kept
    StatusAnalysis = 16,               // analysis status: 1.0 not done, 0 done, 1/3 done with warning
    StatusCorrection = 17,             // correction status, likewise
    StatusProgrammeSeconds = 18,       // programme length in seconds, set at analysis start
    StatusLengthClass = 19,            // the programme's length class (radar scale), 0 to 8
    StatusPassFinished = 20,           // 1 when no pass runs
    StatusPresetNumber = 21,           // global number of the last preset loaded
    StatusPresetModified = 22,         // 1 once a parameter changed after that load
};

// One past the last status position: the number of value indices from the first parameter.
inline constexpr int kStatusValueEnd = 23;

// The value index of a status position in this build.
constexpr int statusIndex(ProductStatus status)
{
    return kValueIndexBase + static_cast<int>(status);
}

// Whether the sample rate is one the passes run at; reported as changed after every sample-rate
// or block-size change until the next analysis start.
inline constexpr int kStatusRateSupported = statusIndex(StatusRateSupported);
