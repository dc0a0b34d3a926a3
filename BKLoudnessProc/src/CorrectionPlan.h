// The static gain of a correction pass and the warnings it raises.
#pragma once

#include "GainSearch.h"
#include "LimiterModel.h"
#include "LoudnessMeter.h"
#include "ProcessorFormat.h"
#include "ProgrammeRecord.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace bkloudness {

struct CorrectionPlan {
    double gainDb = 0.0;
    uint32_t warningBits = 0;   // LoudnessWarning* bits (without LoudnessWarningFlag)
    double ceilingDbtp = 0.0;   // the limiter's ceiling: threshold - profile margin - programme margin
    int modelRuns = 0;          // runs of the limiter model the plan made (at most largestPlanRuns)
    // The output's integrated loudness the plan foresees at gainDb (LUFS): the limiter model's
    // where the limiter acts there, else the source raised by the gain; NaN without an analysis.
    double plannedLufs = std::numeric_limits<double>::quiet_NaN();
};

// How far the corrected output's integrated loudness may lie from the target before the corrected
// output is reported to miss it (LoudnessWarningOutputMissesTarget; EBU R 128 permits +-0.5 LU).
// The plan's own warning uses the finer unreachableToleranceLu.
inline constexpr double targetToleranceLu = 0.5;
// How far the output the plan foresees may lie from the target before the plan warns that the
// target is out of reach: the tolerance of an integrated loudness measurement in EBU Tech 3341
// (+-0.1 LU), the plan's search lands within 0.005 LU of where it aims.
inline constexpr double unreachableToleranceLu = 0.1;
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
// the record's unlimited reading, and kept; the gain the plan ends on is one the search ran, or,
// where no search ran, the one run for the output the plan foresees).
inline constexpr int largestPlanRuns = largestSearchRuns;

// The gain that brings the corrected output's integrated loudness to the target. Where the limiter
// does not act, the gain whose gated output is the target (the source's gating blocks raised by it,
// both gates applied anew). Otherwise searchGain over the model of the limiter run on the record,
// on a 1 dB grid from where the limiter starts acting (or Max Reduction, where that is higher: the
// limiter acts from the grid's first gain on, and Max Reduction bounds how far the gain goes down,
// never a boost the limiter needs) up to where more drive stops buying loudness (every gain within
// wholeScanDb of the grid's start, then on until two steps in a row do not count, at most
// largestScanDb), no higher than Max Boost and the gain that puts the source's maximum short-term
// loudness on the ceiling: the least gain whose output reaches the target where a step that counts
// gives that much; otherwise the least gain giving the loudest output over those steps. That
// output is the programme's and the settings', never the target's, so a louder target never gives
// a quieter output. The gain is lowered so that the source's maximum short-term loudness lands on
// the ceiling when one is set, then bounded by Max Boost and Max Reduction (those bounds win over
// the ceiling). The plan then foresees the output at that gain (plannedLufs: the model's where the
// limiter acts there) and warns that the target is unreachable exactly where it misses the target
// by more than unreachableToleranceLu. `source` is none when no analysis ran.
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
