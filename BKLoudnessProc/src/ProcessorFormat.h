// Validated stream format and correction settings of a processor.
#pragma once

#include "BKLoudnessProc.h"
#include "LimiterProfile.h"

#include <optional>

namespace bkloudness {

inline constexpr int maxChannels = 6;

struct ProcessorFormat {
    int sampleRateHz = 0;
    int channels = 0;
    int maxFrames = 0;               // one second of frames: the largest Process call
    int subBlocksPer100ms = 0;       // loudness windows advance in steps of 100 ms / subBlocksPer100ms
    int latencyFrames = 0;
    double weights[maxChannels] = {};
};

struct CorrectionSettings {
    double targetLufs = -23.0;
    double thresholdDbtp = -1.0;
    LoudnessLimiterProfile profile = LoudnessLimiterProfile::LinearPcm;
    std::optional<double> shortTermMaxLufs;   // none: no ceiling
    std::optional<double> maxBoostDb;         // none: unbounded
    std::optional<double> maxReductionDb;     // none: unbounded (negative when set)
};

// The delay of the output in frames: 29 at 44100 Hz, 31 at 48000 Hz, 61 at 96000 Hz, the values the
// plug-in reports to its hosts. Other rates get 0.65 ms rounded up, at least 26 frames, which keeps
// the same split between detector look-ahead and attack.
int processingLatencyFrames(int sampleRateHz) noexcept;

// None when the rate is not a whole number of Hz from 8000 to 384000 in steps of 10 Hz (100 ms must
// be a whole number of frames and split into sub-blocks of at most 10 ms), or the channel mode is
// not 1, 2 or 6.
std::optional<ProcessorFormat> makeProcessorFormat(const LoudnessProcFormat& format) noexcept;

// None when a value is not finite or out of the ranges documented in BKLoudnessProc.h.
std::optional<CorrectionSettings> makeCorrectionSettings(const LoudnessProcSettings& settings) noexcept;

} // namespace bkloudness
