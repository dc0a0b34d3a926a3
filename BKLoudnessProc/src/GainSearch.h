// The search of the correction plan: the least static gain whose limited output reaches a loudness.
#pragma once

namespace bkloudness {

// The integrated loudness of the limited output as a function of the static gain, as the gain
// search asks for it (in the plan: LimiterModel run over the programme's record).
class LimitedLoudness {
public:
    virtual double lufsAt(double gainDb) noexcept = 0;

protected:
    ~LimitedLoudness() = default;
};

// The gains are scanned upwards in steps of this much.
inline constexpr double gainSearchStepDb = 1.0;
// The widest range searched: beyond 20 dB above the gain that ignores the limiter, the limiter
// would have to pull the peaks down by more than 20 dB more than that gain asks.
inline constexpr double largestMakeUpDb = 20.0;
// The search within a step ends when the gain is known to this, or its output lies within
// outputResolutionLu above the aim (both far below what a meter resolves).
inline constexpr double gainResolutionDb = 0.001;
inline constexpr double outputResolutionLu = 0.001;
// Near the loudest output the limiter can give, the search aims this far below it: the limited
// loudness there grows by little for much more gain (a full-scale tone's not at all), so that gain
// would only flatten the programme further for no loudness. Within the accuracy of the plan.
inline constexpr double edgeToleranceLu = 0.1;

struct GainSearchResult {
    double gainDb = 0.0;          // the gain chosen
    double aimLufs = 0.0;         // what its output reaches: the goal, or the loudest less edgeToleranceLu
    double loudestLufs = 0.0;     // the loudest output over the steps evaluated (every step when the goal is not aimed at)
    double bracketLowDb = 0.0;    // the step the search finished in: the last step below the aim ...
    double bracketHighDb = 0.0;   // ... and the first that reaches it (both fromDb when fromDb reaches it)
    bool aimsAtGoal = false;      // aimLufs is the goal: the range holds an output at least edgeToleranceLu louder
};

// Searches [fromDb, toDb] (toDb - fromDb at most largestMakeUpDb) for the least gain whose output
// reaches min(goalLufs, loudest - edgeToleranceLu), the loudest being over the scanned steps:
// so the output never falls as the goal rises, and where the goal lies beyond what the limiter can
// give, the gain stops where more of it stops adding loudness. The limited loudness need not rise
// with the gain (as the limiter flattens the loud passages, quiet ones rise above the relative gate
// and pull the integrated loudness down), so the gains are scanned upwards in gainSearchStepDb
// steps for the first that reaches the aim (stopping early once one is edgeToleranceLu above the
// goal), and a bracketed search finishes within that step. fromLufs is the output at fromDb, which
// the caller has already asked for.
GainSearchResult searchGain(LimitedLoudness& loudness, double fromDb, double fromLufs, double toDb, double goalLufs) noexcept;

} // namespace bkloudness
