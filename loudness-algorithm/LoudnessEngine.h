#pragma once

#include "RadarHistory.h"

#include <array>
#include <cstdint>
#include <vector>

class SRAlgorithmManager;

// The measurement engine: the only door through which the rest of the system
// reaches the loudness algorithm. An engine owns one SRAlgorithmManager, runs
// the sample-rate class of the algorithm for its rate (LoudnessVariants.h),
// sets its gating and window parameters, feeds it blocks of up to six
// channels (left, right, centre, low-frequency effects, left and right
// surround) and keeps nine radar histories of the short-term loudness.
//
// The caller owns a LoudnessEngineHandle, fills it with CreateLoudnessEngine
// and empties it with DestroyLoudnessEngine; every other function takes it.
//
// Results (int): 0 success (kLoudnessEngineOk); -1 the engine is not (yet)
// set up, or its algorithm is not running (kLoudnessEngineNotSetUp); -4 an
// argument is out of range and nothing was changed (kLoudnessEngineOutOfRange);
// -10 the framework refused a step of the set-up (kLoudnessEngineSetUpRefused).
// Only SetupLoudnessEngine catches framework errors (the texts the framework
// throws); in the others they reach the caller, as do allocation failures.
//
// Threads: no function takes a lock, and two calls on one engine must not
// overlap, except that GetRadarHistory may run on one other thread while
// ProcessLoudnessEngine runs. ProcessLoudnessEngine allocates nothing unless
// a block is longer than every block before it (the set-up gives room for
// 8192 frames).

inline constexpr int kLoudnessEngineOk = 0;
inline constexpr int kLoudnessEngineNotSetUp = -1;
inline constexpr int kLoudnessEngineOutOfRange = -4;
inline constexpr int kLoudnessEngineSetUpRefused = -10;

// Frames of room the set-up gives the engine's buffers. A longer block makes
// ProcessLoudnessEngine allocate (and clear the radar histories); a caller on
// a real-time thread feeds longer blocks in pieces of at most this length.
inline constexpr int kLoudnessEngineSetUpFrames = 8192;

// Number of radar histories; one full circle of history i covers
// kRadarFullCircleMinutes[i] minutes.
inline constexpr int kRadarHistoryCount = 9;
inline constexpr std::array<int, kRadarHistoryCount> kRadarFullCircleMinutes = {1, 4, 12, 30, 60, 120, 240, 720, 1440};
// Input and output channels of the algorithm.
inline constexpr int kEngineInputChannels = 6;
inline constexpr int kEngineOutputChannels = 17;

// The engine's settings. Only the two window lengths reach the algorithm;
// the other three are validated, kept and handed back.
struct LoudnessEngineConfig
{
    float targetLoudness;      // LUFS, -36 to -6
    std::int32_t relativeToTarget; // any value
    float longWindowSeconds;   // s, 3 to 480: the window of output 2
    float shortWindowSeconds;  // s, 0.4 to 10: the window whose maximum is output 3
    float truePeakThreshold;   // dBTP, -12 to 3
};
static_assert(sizeof(LoudnessEngineConfig) == 20, "five 32-bit fields");

// The configuration a new engine runs with: -23 LUFS, 0, 3 s, 0.4 s, 0 dBTP.
inline constexpr LoudnessEngineConfig kDefaultLoudnessEngineConfig{-23.0f, 0, 3.0f, 0.4f, 0.0f};

// One radar history as GetRadarHistory hands it out.
struct RadarHistoryView
{
    // 360 slot values in dB, a copy of the history's snapshot that belongs to
    // the engine: readable while the engine exists, refreshed by the next
    // GetRadarHistory for the same index.
    const float* values;
    // The history's slot position, 0 to 359, at the refresh. The same
    // position as last time means no slot was completed since (unless a whole
    // circle of 360 was).
    int position;
};

// The engine record behind a handle. Callers touch none of its fields but
// allOutputsRead.
struct LoudnessEngine
{
    // False (the engine's own use): of the algorithm's outputs only output 1,
    // the radar's source, is computed and written into its buffer. True: all
    // 17 output buffers receive their outputs on every block, for a caller
    // that reads them (the measurement's tests and benchmark). Set it before
    // the set-up; outputs first read after a reset or set-up are exact from
    // there on, and output 1 is the same either way.
    bool allOutputsRead = false;
    std::array<RadarHistory, kRadarHistoryCount> radarHistories;
    float sampleRateHz = 0.0f;
    // Largest output-1 value since the last radar value was pushed; -120 after
    // creation, set-up, reset and every push.
    float radarMaximumDb = -120.0f;
    float radarCounterSamples = 0.0f; // samples counted towards the next radar value
    float radarPeriodSamples = 0.0f;  // sample rate / 6: one radar value every 1/6 s
    int gatingMode = 0;               // 0, 1, 2; another value sets no gating parameter
    // True while SetupLoudnessEngine runs, and after one that returned -10.
    bool inSetUp = false;
    // True after the first SetupLoudnessEngine that returned 0.
    bool setUp = false;
    // True after a SetupLoudnessEngine that returned -10, until the next one:
    // the algorithm may be missing or stopped, so no configuration is sent.
    bool setUpFailed = false;
    LoudnessEngineConfig config = kDefaultLoudnessEngineConfig; // last accepted configuration
    int capacityFrames = 0;                                     // length of every buffer; 0 until the first set-up
    int channelCount = 0;                                       // 1 to 6
    // The engine's own buffers, capacity floats each, zero-filled when
    // allocated; inputs at and beyond the channel count stay silent.
    std::array<float*, kEngineInputChannels> inputBuffers{};
    std::array<float*, kEngineOutputChannels> outputBuffers{};
    float* radarSource = nullptr; // the buffer of output 1
    int fadeInCount = 0;          // samples already faded in, 0 to 500
    SRAlgorithmManager* manager = nullptr; // owned; null until the first set-up
    // Storage of the 23 buffers.
    std::vector<float> bufferStorage;
    // The copies GetRadarHistory hands out, one per history; written only by
    // the reading thread.
    std::array<std::array<float, RadarHistory::kSlotCount>, kRadarHistoryCount> radarViews{};
};

// The caller's hold on one engine.
struct LoudnessEngineHandle
{
    LoudnessEngine* engine = nullptr;
};

// Allocates the record: histories constructed, both flags false, capacity
// and channel count 0, no buffers, no manager. Returns handle.
LoudnessEngineHandle* CreateLoudnessEngine(LoudnessEngineHandle* handle);
// Stops streaming when the algorithm streams, deletes the manager, frees the
// buffers and the record, and empties the handle. Lets no error escape.
void DestroyLoudnessEngine(LoudnessEngineHandle* handle);

// Sets the engine up for sampleRateHz (exactly 44100, 48000, 88200 or 96000)
// and channelCount channels (1 to 6), else -4 with nothing changed. Selects
// and starts the algorithm and mode of the rate, sets the gating parameters
// of gatingMode (0: absolute gate only, -100 on the range histogram; 1: -10 on
// the integrated histogram; 2: -20; others: none), sends the configuration,
// clears the running state and the radar histories and gives the engine room
// for 8192 frames with silent inputs.
// The configuration sent is the default on the first set-up and the stored
// one on every later set-up: the new algorithm starts with its mode's windows
// (3 s and 0.4 s), and the engine measures with the windows it reports.
// -10 when the framework refuses a step (selection, mode, rate, gating
// parameters, start, or a window length of the configuration): the algorithm
// is then not running, the stored configuration stays as it was, and the
// engine does not process or take a configuration (-1) until a set-up
// succeeds. Errors of other kinds, and those of stopping a running algorithm,
// reach the caller.
int SetupLoudnessEngine(LoudnessEngineHandle* handle, int gatingMode, float sampleRateHz, int channelCount);

// Validates the configuration (target, long window, short window, threshold,
// in this order; bounds inclusive, NaN refused) and returns -4 at the first
// field out of range, changing nothing. Sends each window length that differs
// from the stored one (all of them during a set-up) to the algorithm, in
// samples of the window integrators' rate (the sample rate, halved at 50 kHz
// and above), then stores the configuration. -1 when the engine is neither
// set up nor in a set-up, or after a failed set-up.
int ConfigureLoudnessEngine(LoudnessEngineHandle* handle, const LoudnessEngineConfig* config);
// Copies the stored configuration: 0, or -1 when not set up (config untouched).
int GetLoudnessEngineConfig(LoudnessEngineHandle* handle, LoudnessEngineConfig* config);

// Measures frames frames of channelCount channels (channels[c], each frames
// samples, left unchanged): 0; -1 when not set up or the algorithm is not
// running; -4 when frames <= 0. The first 500 samples after a set-up or reset
// are faded in (sample k scaled by k x 0.002, in single precision) inside the
// engine's buffers. Feeds the radar histories with the largest short-term
// loudness of every 1/6 s of audio. Grows the buffers (and clears the radar
// histories) for a block longer than every one before.
int ProcessLoudnessEngine(LoudnessEngineHandle* handle, const float* const* channels, int frames);

// Restarts the algorithm (when set up and not in a set-up; errors reach the
// caller, and the engine then does not process until a set-up or reset
// succeeds) and clears the running state and the radar histories: 0, or -1
// when neither set up nor in a set-up.
int ResetLoudnessEngine(LoudnessEngineHandle* handle);

// Refreshes radar history index (0 to 8) and hands out its values and
// position: 0; -1 when not set up; -4 for another index. May run on another
// thread while ProcessLoudnessEngine runs (one such reader).
int GetRadarHistory(LoudnessEngineHandle* handle, int index, RadarHistoryView* view);

// A manager that knows the four sample-rate classes and their modes.
SRAlgorithmManager* NewAlgorithmManager();
// Destroys manager; null is ignored.
void DeleteAlgorithmManager(SRAlgorithmManager* manager);

// Gives the record 6 input and 17 output buffers of frames (>= 1) floats,
// zero-filled, unless it has buffers of that length already; then clears
// every radar history for its full circle (RadarHistory::Init). The old
// buffers are released once the new ones exist.
void AllocateEngineBuffers(LoudnessEngine* engine, int frames);
// Releases all 23 buffers and sets the capacity to 0 (nothing when it is 0).
void FreeEngineBuffers(LoudnessEngine* engine);
