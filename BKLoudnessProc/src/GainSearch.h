// The search of the correction plan: the least static gain whose limited output reaches a loudness.
#pragma once

namespace bkloudness {

// The integrated loudness of the limited output as a function of the static gain, as the gain
// search asks for it (in the plan: LimiterModel run over the programme's record). It may read
// -inf (nothing passes the gates) or NaN; the search takes either as not reaching anything.
class LimitedLoudness {
public:
    virtual double lufsAt(double gainDb) noexcept = 0;

protected:
    ~LimitedLoudness() = default;
};

// The gains are scanned upwards on a grid of this step, anchored at whole multiples of it (so the
// gains tried do not move with the goal).
inline constexpr double gainSearchStepDb = 1.0;
// Above the gain that ignores the limiter, the plan searches this much: more would ask the limiter
// to pull the peaks down by more than 20 dB more than that gain asks.
inline constexpr double largestMakeUpDb = 20.0;
// The widest range one search scans: the plan also stops this far above the gain where the
// limiter starts acting, so a search runs the model on at most largestScanSteps steps.
inline constexpr double largestScanDb = 40.0;
inline constexpr int largestScanSteps = static_cast<int>(largestScanDb / gainSearchStepDb) + 1;
// The search within a step ends when the gain is known to this, or its output lies within
// outputResolutionLu above the aim (both far below what a meter resolves, and the 0.1 LU the plan is
// judged by).
inline constexpr double gainResolutionDb = 0.001;
inline constexpr double outputResolutionLu = 0.005;
// Where the aim is the loudest output less edgeToleranceLu, itself a margin, the search within the
// step ends within this above it: there the limited loudness grows slowly with the gain, and
// pinning it to 0.001 LU took half a dozen more runs of the model for nothing a meter resolves.
inline constexpr double edgeResolutionLu = 0.01;
// Runs of the model within one step at most: a false-position step that does not halve the
// bracket is followed by a halving, so every two runs halve it, and ten halvings take a step of
// 1 dB below gainResolutionDb.
inline constexpr int largestRunsWithinStep = 20;
// The most runs of the model one search makes: every step of the scan, then the runs within one.
inline constexpr int largestSearchRuns = largestScanSteps + largestRunsWithinStep;
// Near the loudest output the limiter can give, the search aims this far below it: the limited
// loudness there grows by little for much more gain (a full-scale tone's not at all), so that gain
// would only flatten the programme further for no loudness. Within the accuracy of the plan.
inline constexpr double edgeToleranceLu = 0.1;
// The plateau: a step of the scan counts towards the loudest output only where its output lies at
// least this much per dB of gain above the previous step's. Where the limited loudness creeps up,
// the loudest output is where more drive stopped buying loudness, not wherever the range stops.
inline constexpr double plateauSlopeLuPerDb = 0.1;

// Whether a step of the scan counts towards the loudest output: its output lies at least
// plateauSlopeLuPerDb per dB of the step above the previous step's (a step after one that read
// nothing counts when it reads something; NaN never counts).
bool climbsOver(double lufs, double previousLufs, double stepDb) noexcept;

struct GainSearchResult {
    double gainDb = 0.0;          // the gain chosen
    double aimLufs = 0.0;         // what its output reaches: the goal, or the loudest less edgeToleranceLu
    double loudestLufs = 0.0;     // the loudest output over the steps that count (every step when the goal is not aimed at)
    double bracketLowDb = 0.0;    // the step the search finished in: the last step below the aim ...
    double bracketHighDb = 0.0;   // ... and the first that reaches it (both fromDb when fromDb reaches it)
    bool aimsAtGoal = false;      // aimLufs is the goal: a step that counts is at least edgeToleranceLu louder
    double climbedLufs = 0.0;     // the loudest output over the steps above fromDb that counted by climbing (-inf if none)
    bool reachedAtStart = false;  // fromDb's output already reaches the aim (a lower gain may too)
    int runs = 0;                 // runs of LimitedLoudness made (at most largestSearchRuns)
};

// Searches [fromDb, toDb] (cut to largestScanDb) for the least gain whose output reaches
// min(goalLufs, loudest - edgeToleranceLu), the loudest being over the scanned steps that count
// (see plateauSlopeLuPerDb): so the output never falls as the goal rises, and where the goal lies
// beyond what the limiter can give, the gain stops where more of it stops adding loudness. The
// limited loudness need not rise with the gain (as the limiter flattens the loud passages, quiet
// ones rise above the relative gate and pull the integrated loudness down), so the gains are
// scanned upwards from fromDb over the grid (and toDb) for the first that reaches the aim,
// stopping early once a step that counts is edgeToleranceLu above the goal, and a bracketed search
// (false position, Illinois, falling back to halving) finishes within that step. fromLufs is the
// output at fromDb, which the caller has already asked for. Ends on any curve within
// largestSearchRuns runs. With goalOnly, a scan that finds no step that counts edgeToleranceLu
// above the goal ends there (aimsAtGoal false, the gain fromDb), without the search for the
// least gain near the loudest: for a caller that then scans a wider range.
GainSearchResult searchGain(LimitedLoudness& loudness, double fromDb, double fromLufs, double toDb, double goalLufs,
                            bool goalOnly = false) noexcept;

} // namespace bkloudness
