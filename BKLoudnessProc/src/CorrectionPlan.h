// The static gain of a correction pass and the warnings it raises.
#pragma once

#include "LoudnessMeter.h"
#include "ProcessorFormat.h"

#include <cstdint>
#include <optional>

namespace bkloudness {

struct CorrectionPlan {
    double gainDb = 0.0;
    uint32_t warningBits = 0;   // LoudnessWarning* bits (without LoudnessWarningFlag)
};

// Deviation from the target that still counts as reaching it (EBU R 128 permits +-0.5 LU).
inline constexpr double targetToleranceLu = 0.5;
// How far the corrected maximum short-term loudness may exceed its ceiling before it is reported:
// the measurement tolerance of EBU Tech 3341.
inline constexpr double shortTermCeilingToleranceLu = 0.1;

// The gain that moves the source's integrated loudness to the target, lowered so that the source's
// maximum short-term loudness lands on the ceiling when one is set, then bounded by Max Boost and
// Max Reduction (those bounds win over the ceiling). `source` is none when no analysis ran.
CorrectionPlan planCorrection(const std::optional<LoudnessMeasurement>& source, const CorrectionSettings& settings) noexcept;

// Warnings about a corrected output: integrated loudness off target, short-term ceiling or limiter
// threshold exceeded.
uint32_t checkCorrectedOutput(const LoudnessMeasurement& output, const CorrectionSettings& settings) noexcept;

} // namespace bkloudness
