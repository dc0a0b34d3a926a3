// Conversion of measurements into the ABI records LoudnessSummary and LoudnessResults.
#pragma once

#include "BKLoudnessProc.h"
#include "LoudnessMeter.h"

#include <cstdint>

namespace bkloudness {

// What a pass adds to its measurement.
struct PassFacts {
    int32_t mode = 0;              // 1 analysis, 2 correction
    double gainDb = 0.0;           // planned or applied static gain
    double lowestLimiterGain = 1.0;
    uint32_t warningBits = 0;      // LoudnessWarning* reasons, without the flag
    double sampleRateHz = 0.0;
};

// Every value is finite and lies within -99 .. +99 (two digits before the point, as the bext
// loudness fields require); what was not measured reads -99 (0 for the loudness range).
inline constexpr float floorValue = -99.0f;
inline constexpr float ceilingValue = 99.0f;

// The word-17 pattern for a set of reasons: +0.0f for none, LoudnessWarningFlag | reasons otherwise.
uint32_t encodeWarnings(uint32_t reasons) noexcept;

LoudnessSummary makeSummary(const LoudnessMeasurement& measurement, const PassFacts& facts) noexcept;
LoudnessResults makeResults(const LoudnessMeasurement& measurement, const PassFacts& facts) noexcept;

// Records holding only floors and no warning, for a pass that never began.
LoudnessSummary emptySummary() noexcept;
LoudnessResults emptyResults(int32_t mode) noexcept;

} // namespace bkloudness
