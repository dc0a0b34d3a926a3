// The static gain of a correction pass and the warnings it raises.
#pragma once

#include "GainSearch.h"
#include "LimiterModel.h"
#include "LoudnessMeter.h"
#include "ProcessorFormat.h"
#include "ProgrammeRecord.h"

#include <cstdint>
#include <optional>

namespace bkloudness {

struct CorrectionPlan {
    double gainDb = 0.0;
    uint32_t warningBits = 0;   // LoudnessWarning* bits (without LoudnessWarningFlag)
    double ceilingDbtp = 0.0;   // the limiter's ceiling: threshold - profile margin - programme margin
    int modelRuns = 0;          // runs of the limiter model the plan made (at most largestPlanRuns)
};

// Deviation from the target that still counts as reaching it (EBU R 128 permits +-0.5 LU).
inline constexpr double targetToleranceLu = 0.5;
// How far the corrected maximum short-term loudness may exceed its ceiling before it is reported:
// the measurement tolerance of EBU Tech 3341.
inline constexpr double shortTermCeilingToleranceLu = 0.1;

// What the plan needs to foresee the limiter: the analysis pass's record of the programme and a
// model to run over it. Without them (or with a record that overflowed) the plan is open-loop: the
// loudness the limiter takes away is not made up.
struct LimiterForesight {
    const ProgrammeRecord* record = nullptr;
    LimiterModel* model = nullptr;
};

// The most runs of the limiter model one plan makes: one search (its first gain is run first, for
// the record's unlimited reading, and kept).
inline constexpr int largestPlanRuns = largestSearchRuns;

// The gain that brings the corrected output's integrated loudness to the target. Where the limiter
// does not act, the gain whose gated output is the target (the source's gating blocks raised by it,
// both gates applied anew). Otherwise searchGain over the model of the limiter run on the record,
// on a 1 dB grid from where the limiter starts acting (or Max Reduction) up to largestScanDb above
// that, no higher than Max Boost and the gain that puts the source's maximum short-term loudness on
// the ceiling: the least gain whose output reaches the target where a step that counts (more drive
// still buys loudness) gives that much; otherwise the least gain giving the loudest output over
// those steps. That output is the programme's and the settings', never the target's, so a louder
// target never gives a quieter output. The plan then warns that the target is unreachable:
// exactly where its aim is not the target, and where the bounds keep the gain more than 0.5 dB from
// the gain that would reach it. The gain is lowered so that the source's maximum short-term
// loudness lands on the ceiling when one is set, then bounded by Max Boost and Max Reduction (those
// bounds win over the ceiling). `source` is none when no analysis ran.
CorrectionPlan planCorrection(const std::optional<LoudnessMeasurement>& source, const CorrectionSettings& settings,
                              LimiterForesight foresight = {}) noexcept;

// The margin below the profile's ceiling that the programme's content near the Nyquist frequency
// needs (dB, >= 0). The limiter's detector must fit in the latency; on such content (clipped
// material, near-Nyquist tones and their abrupt edges) its short kernel under-reads the
// reconstruction, and the slowly decaying tails that decide the true peak there reach beyond the
// look-ahead. The analysis pass measured both effects on the source: how far the detector fell
// short of the long reading on the loud lobes, and the level of the near-Nyquist content relative
// to the true peak. A programme that the gain does not drive into the ceiling needs no margin; one
// driven far above the threshold needs more (the drive is counted from the threshold).
double programmeMarginDb(const LoudnessMeasurement& source, double gainDb, double profileCeilingDbtp, double thresholdDbtp) noexcept;

// Warnings about a corrected output: integrated loudness off target, short-term ceiling or limiter
// threshold exceeded.
uint32_t checkCorrectedOutput(const LoudnessMeasurement& output, const CorrectionSettings& settings) noexcept;

} // namespace bkloudness
