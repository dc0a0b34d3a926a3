#pragma once

#include <cstdint>

// The output channels of the loudness algorithm, in order. Levels and
// loudness values are in dB as the blocks produce them; every output holds
// its last value between updates, and until its source first writes it holds
// the initial value the mode gives (-120 for outputs 0 to 15, 0 for output 16).
enum LoudnessDescriptorOutputs : std::int32_t
{
    // 10 log10 of the 0.4 s mean of the weighted power sum, minus 0.697; 60 times per second.
    LoudnessOutputMomentary = 0,
    // The same over 3 s; written 60 times per second, the 3 s mean advances 20 times per second.
    LoudnessOutputShortTerm = 1,
    // 10 log10(mean + 1e-15) - 0.6881 over the long window (3 s by the mode; the engine sets 3 to 480 s).
    LoudnessOutputLongWindow = 2,
    // The largest short-window mean (0.4 s by the mode) since the start, converted as output 2.
    LoudnessOutputShortWindowMaximum = 3,
    // Integrated loudness: the power mean of the collected momentary values above the relative gate.
    LoudnessOutputIntegrated = 4,
    // A second gated mean of the integrated-loudness histogram; 0.0 while it holds one gate.
    LoudnessOutputIntegratedSecondGate = 5,
    // 10th and 95th percentiles of the gated short-term values; their difference is the loudness range.
    LoudnessOutputRangeLowPercentile = 6,
    LoudnessOutputRangeHighPercentile = 7,
    // The gated mean of the loudness-range histogram (0.0 when its gate list is empty).
    LoudnessOutputRangeGatedMean = 8,
    // The largest true-peak level of host channels 1, 2, 3, 5 and 6 since the start; every frame.
    LoudnessOutputOverallTruePeak = 9,
    // The level of host channel 1 ... 6 (20 log10): the interpolated true peak of the
    // current frame, for channel 4 (the low-frequency effects) its magnitude; every frame.
    LoudnessOutputChannelLevel1 = 10,
    LoudnessOutputChannelLevel6 = 15,
    // Always 0.0.
    LoudnessOutputConstantZero = 16,
    LoudnessOutputCount = 17,
};
