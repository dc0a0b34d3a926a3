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

// The gains are scanned on a grid of this step anchored at the range's start (in the plan: where
// the limiter starts acting, or Max Reduction), a property of the programme and the settings: the
// gains tried, and so the loudest output found, never move with the goal.
inline constexpr double gainSearchStepDb = 1.0;
// The part of the range the scan runs whole where no step on the way reaches the goal: 30 dB of
// drive into the limiter. Within it a climb after a dip or a plateau still counts (as the limiter
// flattens the loud passages, quieter ones rise through the relative gate and the limited
// loudness may fall for some dB before it climbs again).
inline constexpr double wholeScanDb = 30.0;
// Beyond wholeScanDb the range goes on while the climb counts and ends after two steps in a row
// that do not (the plateau), or at the range's end: a quiet tone or dialogue whose peaks are a few
// full-scale clicks climbs about 1 LU per dB up to 45 dB of drive and more, where its own peaks
// reach the ceiling. One step alone under the plateau's slope does not end it: on quiet
// dialogue under clicks (Ac3Protect) the model's climb dipped to 0.076 LU for one dB at 43 dB of
// drive and went on at 0.08-0.1 LU per dB for 4 dB more, as the real limiter's did (0.12 LU). The
// widest range: 100 dB of drive, a bound on the plan's time only. A programme still climbing there
// holds content spread over more than 100 dB of level (a Max Boost from 100 dB means no bound at
// all), and a target it would need lies far beyond what a listener hears as the programme.
inline constexpr double largestScanDb = 100.0;
inline constexpr int largestScanSteps = static_cast<int>(largestScanDb / gainSearchStepDb) + 1;
// The search within a step ends when the gain is known to this, or its output lies within
// outputResolutionLu above the aim (both far below what a meter resolves, and the 0.1 LU the plan is
// judged by).
inline constexpr double gainResolutionDb = 0.001;
inline constexpr double outputResolutionLu = 0.005;
// Runs of the model within one step at most: a false-position step that does not halve the
// bracket is followed by a halving, so every two runs halve it, and ten halvings take a step of
// 1 dB below gainResolutionDb.
inline constexpr int largestRunsWithinStep = 20;
// The most runs of the model one search makes: every step of the grid, then the runs within one.
inline constexpr int largestSearchRuns = largestScanSteps + largestRunsWithinStep;
// The plateau: a step of the grid counts towards the loudest output only where its output lies at
// least this much per dB of gain above the previous step's (the range's first step always counts).
// Where the limited loudness creeps up, the loudest output is where more drive stopped buying
// loudness, not wherever the range stops. Below the 0.1 LU per dB the plan is judged by: near the
// plateau the real limiter gives a little more for 1 dB more drive than the model does. With 0.1,
// the real limiter driven 1 dB harder where the plan stopped added 0.11-0.18 LU on dialogue,
// crackle over dialogue, a compressed chiptune, pink noise and a clipped master; with 0.08,
// 0.06-0.08 LU.
inline constexpr double plateauSlopeLuPerDb = 0.08;

// Whether a step of the scan counts towards the loudest output: its output lies at least
// plateauSlopeLuPerDb per dB of the step above the previous step's (a step after one that read
// nothing counts when it reads something; NaN never counts).
bool climbsOver(double lufs, double previousLufs, double stepDb) noexcept;

// The grid's step of [fromDb, toDb] at or below openLoopDb (fromDb below the range; above it, the
// grid's last step within wholeScanDb of fromDb): where a search for a reachable goal starts
// scanning.
double scanStartDb(double fromDb, double toDb, double openLoopDb) noexcept;

struct GainSearchResult {
    double gainDb = 0.0;          // the gain chosen
    double aimLufs = 0.0;         // what its output reaches: the goal, or the loudest output where that is lower
    double loudestLufs = 0.0;     // the loudest output over the grid's steps that count (NaN where the scan ended on the goal first)
    double bracketLowDb = 0.0;    // the step the search finished in: the last step below the aim ...
    double bracketHighDb = 0.0;   // ... and the first that reaches it (both that step where it is the first scanned)
    bool aimsAtGoal = false;      // aimLufs is the goal: a step that counts reaches it
    bool reachedAtStart = false;  // the range's first step already reaches the aim (a lower gain may too)
    int runs = 0;                 // runs of LimitedLoudness made (at most largestSearchRuns)
};

// Searches [fromDb, toDb] (cut to largestScanDb) for the least gain whose output reaches
// min(goalLufs, loudest), the loudest being the loudest output over the grid's steps that count
// (see plateauSlopeLuPerDb) within the range: every step within wholeScanDb of fromDb, then the
// further steps until two in a row have not counted. The grid is anchored at fromDb, so the range and the loudest
// output depend neither on the goal nor on where the scan starts: the output never falls as the
// goal rises, and where the goal lies beyond what the limiter can give, the gain stops where more
// of it stops adding loudness. First the grid is scanned upwards from startDb (scanStartDb of the
// open-loop gain, below it the limited output lies below the goal; no higher than wholeScanDb
// above fromDb, so that every step beyond is scanned in turn) until a step that counts reaches the
// goal; where none does, every step of the range is run (those already run are not asked again)
// for the loudest output. The limited loudness need not rise with the gain (as the limiter
// flattens the loud passages, quiet ones rise above the relative gate and pull the integrated
// loudness down), so the gain is searched within the first step that reaches the aim, by a
// bracketed search (false position, Illinois, falling back to halving). Ends on any curve within
// largestSearchRuns runs.
GainSearchResult searchGain(LimitedLoudness& loudness, double fromDb, double toDb, double startDb, double goalLufs) noexcept;

} // namespace bkloudness
