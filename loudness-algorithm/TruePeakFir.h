#pragma once

#include <cstdint>
#include <vector>

// A 4-phase polyphase FIR interpolator that estimates each channel's peak
// between samples: 32 taps (8 per phase), symmetric, summing to 4 (unity gain
// per phase); tap m of phase j is kTruePeakFirTaps[4 m + j].
inline constexpr std::int32_t kTruePeakFirPhases = 4;
inline constexpr std::int32_t kTruePeakFirTapCount = 32;
inline constexpr std::int32_t kTruePeakFirHistoryLength = 8; // taps per phase
extern const double kTruePeakFirTaps[kTruePeakFirTapCount];

struct TruePeakFir
{
    // history zeroed, position 0.
    explicit TruePeakFir(std::int32_t channels);

    std::int32_t channelCount;
    std::int32_t phaseCount = kTruePeakFirPhases;
    const double* taps = kTruePeakFirTaps;
    std::int32_t tapCount = kTruePeakFirTapCount;
    // channel count x 8; row c holds the last 8 inputs of channel c as a ring
    // written backwards, so (position + m) mod 8 is the input m frames ago.
    std::vector<double> history;
    std::int32_t historyLength = kTruePeakFirHistoryLength;
    std::int32_t position = 0; // ring index of the newest input
};

// Zeroes the history and puts the position at 0.
void TruePeakFirReset(TruePeakFir& fir) noexcept;

// One frame: stores inputs[c] of every channel, then raises peaks[c] (on entry
// |inputs[c]|) to the largest magnitude of the four interpolation phases.
// Returns the largest peak over the channels. Allocates nothing.
double TruePeakFirStep(TruePeakFir& fir, const double* inputs, double* peaks) noexcept;
