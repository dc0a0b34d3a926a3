#pragma once

#include "ModeRecord.h"
#include "ModeTable.h"

#include <cstddef>
#include <memory>

// The stored modes of the loudness algorithm, one per sample-rate class
// (LoudnessVariants.h): 87 settings each, applied in order, that make the
// graph of the class of the same suffix a loudness and true-peak meter:
// K-weighting, squaring, channel weights 1, 1, 1, 1.41, 1.41; momentary and
// short-term loudness as 10 log10 of the 0.4 s and 3 s mean power minus
// 0.697 (through "LOG2" with post-offset -0.2315383882136492 and scale
// 3.010299956639812 = 10 log10 2); long and short windows as 10 log10(mean +
// 1e-15) - 0.6881; gating 60 times per second at -70 dB; the integrated
// histogram (-120 to 15 dB in 0.05 dB bins, relative gate -10) and the
// loudness-range histogram (-119.95 to 15.05 dB in 0.1 dB bins, 10th and 95th
// percentiles above -20); "Allpass4" true peak; initial outputs -120, and 0
// for output 16. Sample counts follow the rate of the loudness path (44100 or
// 48000 per second); the 88.2 and 96 kHz modes add the 79-tap decimation by 2.
//
// Every value is kept as a value byte stream (ValueStreamWriter.h) in static
// storage, encoded once on first use (safe from any thread) and never freed.

// The record of the mode of kLoudnessVariants[variantIndex]; an index
// beyond 3 throws std::out_of_range.
const ModeRecord& LoudnessModeRecord(std::size_t variantIndex);

// A new mode table holding the four modes under their names.
std::unique_ptr<ModeTable> MakeLoudnessModeTable();
