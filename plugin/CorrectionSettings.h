#pragma once

#include "BKLoudnessProc.h"

#include <cstdint>

class CSRVDSPAlgInterface;

// The correction settings the product's eight parameters stand for, in the units the loudness
// processor and the measurement engines take. The normalised values map onto the parameter ranges
// in fixed steps; the top of "Max Boost" and "SMax" and the bottom of "Max Reduction" mean
// "Disregard" and map to values beyond any real bound.
struct CorrectionSettings
{
    float targetLufs;            // -32 to -12 LUFS in 0.5 steps
    float shortTermMaxLufs;      // -36 to -6.5 LUFS in 0.5 steps; 0 (no ceiling) at the top
    std::int32_t ac3Protect;     // 1 when "TP Limiter Profile" is "AC3 Protect", else 0
    float truePeakThresholdDbtp; // -12 to 0 dBTP in 0.5 steps
    float maxBoostDb;            // 0 to 23.9 dB in 0.1 steps; 100 at the top
    float maxReductionDb;        // -23.9 to 0 dB in 0.1 steps; -100 at the bottom
    std::int32_t channelOrder;   // "Surr. Ch. Order": 0 Film, 1 SMPTE/ITU, any other value DTS
};

// Reads the current normalised value n of each parameter of object (ids kValueIndexBase + 0 to 7;
// a missing descriptor counts as n = 0) and converts it:
//   target    = truncate(n x 40 + 0.5) x 0.5 - 32    (double precision)
//   SMax      = 0 at n = 1, else truncate(n x 60 + 0.5) x 0.5 - 36    (double precision)
//   threshold = truncate(n x 24 + 0.5) x 0.5 - 12    (single precision)
//   boost     = 100 at n = 1, else truncate(n x 240) x 0.1    (single precision)
//   reduction = -100 at n = 0, else truncate(n x 240) x 0.1 - 24    (single precision)
// Boost and reduction truncate without rounding, so a step held as a float just below its whole
// number lands one step lower. Each n is taken as a float and clamped to 0..1 first (NaN counts as
// 0), since descriptors keep normalised values unclamped. The limiter profile and channel order
// come from the plain list positions (GetPlainValue). Allocates nothing.
CorrectionSettings convertCorrectionSettings(const CSRVDSPAlgInterface& object) noexcept;

// The processor's thirteen settings words for settings: target, -5, threshold, AC3 protect, 4, 2,
// -3, 0, 18, SMax, boost, reduction, SMax. The fixed words are the values the processor was built
// to be driven with; it does not read them.
LoudnessProcSettings makeLoudnessProcSettings(const CorrectionSettings& settings) noexcept;
