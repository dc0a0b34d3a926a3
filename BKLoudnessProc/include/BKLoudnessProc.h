// BKLoudnessProc: two-pass loudness measurement and correction of a programme.
//
// A caller creates one processor per programme with CreateBKLoudnessProc, configures it once,
// runs it over the whole programme in mode 1 (analysis), then again in mode 2 (correction) on the
// same object, reads the results of each pass and frees it with DestroyBKLoudnessProc.
//
// Analysis measures the source as ITU-R BS.1770-4 and EBU R 128 prescribe: K-weighting, channel
// weights 1, 1, 1, 0, 1.41, 1.41 for L R C LFE Ls Rs, integrated loudness over 400 ms blocks at
// 100 ms steps with the -70 LUFS absolute and -10 LU relative gates, loudness range per EBU Tech 3342,
// maximum momentary and short-term loudness evaluated every 10 ms or finer, and the true peak of
// every channel as an ideal (sinc) reconstruction of the samples reaches it: a 2048-tap
// reconstruction, within 0.05 dB of the ideal one on content up to 0.49 of the sample rate,
// clipped material and abrupt near-Nyquist edges included.
//
// Correction applies one static gain, then a linked look-ahead true-peak limiter. The gain is the
// one that brings the limited output's integrated loudness to the target. Where the limiter does
// not act, it is the gain whose gated output is the target: the source's gating blocks raised by
// it, both gates applied anew (as the gain lowers a programme, quiet blocks drop under the absolute
// gate and the relative gate moves). Where it acts, the analysis pass foresees what it takes away
// from a compact record of the programme (every 3.3 ms at the product's rates its K-weighted
// energy, its peak between samples and where the readings first come within 6, 3, 1 and 0 dB of
// that peak, 6 bytes each: about 6.5 MB per hour) over which a model of the limiter is run, for
// gains on a 1 dB grid from where the limiter starts acting (or Max Reduction, where that is
// higher) up to where more gain stops adding loudness: every gain within 30 dB of the grid's start,
// then on while the climb goes on, until two steps in a row add less than 0.08 LU per dB (at most
// 100 dB above the start), no higher than Max Boost and the short-term ceiling allow. A step of the
// grid counts while 1 dB more gain still adds at least 0.08 LU in the model (the first step always
// counts); the loudest output over the steps that count is a property of the programme and the
// settings, never of the target. Where it reaches the target, the least gain whose modelled output
// reaches the target is taken; otherwise the least gain giving that loudest output: more would
// only flatten the programme further for little or no loudness (a full-scale tone gets none; the
// 0.08 LU leaves room for the real limiter, which near the plateau adds a little more than the
// model), and a louder target never gives a quieter output. A quiet programme under a few
// full-scale clicks may take 40 dB of drive and more. The gain is then lowered when a short-term
// ceiling is set so that the source's maximum short-term loudness lands on it, and bounded by Max
// Boost and Max Reduction (which win over the ceiling). Max Reduction bounds how far the gain goes
// down, never a boost the limiter needs: where it holds the gain above where the limiter starts,
// the search runs from there. The analysis warns that the target is unreachable exactly where the
// output it foresees at that gain (the model's where the limiter acts) misses the target by more
// than 0.1 LU, and the output's miss is reported after the correction pass. A correction the
// limiter does not act on is the input times one gain, exactly. The limiter keeps the reconstructed
// output at or below the true-peak threshold, as the analysis meter reads it. Its detector must
// fit in the latency, so on programmes with content close to the Nyquist frequency (clipped material,
// near-Nyquist tones, full-band noise) its ceiling is lowered further by a margin that follows that
// content as the analysis pass measured it, against the programme's true peak and against the
// loudest point of each passage the gain drives into the ceiling; programmes without such content,
// or that the gain does not drive into the ceiling, keep the profile's ceiling. The output of both passes is delayed by exactly the processing
// latency: 29 frames at 44100 Hz, 31 at 48000 Hz, 61 at 96000 Hz (at other accepted rates 0.65 ms
// rounded up, at least 26); a caller that appends that many frames of silence gets the whole
// programme back.
//
// Threading: one object is used by one thread at a time; different objects are independent.
// Real-time safety: Configure allocates (about 6 MB for the record); Begin, Process, GetResults and
// GetSummary never allocate, lock or block; Process runs in time proportional to its frame count
// (amortised: once the record fills, after about 55 minutes at the product's rates, one call
// halves its resolution); Begin of a correction pass, and the first read of the analysis
// results after new audio, plan the gain in time proportional to the programme's length: none to
// about 30 runs of the model on everyday material, some 50 where a target beyond what the limiter
// gives takes 50 dB of drive, and on any programme at most 121 (the grid's 101 steps and 20 runs
// within one step), at some 40 ms per run per hour of programme (up to twice that driven 40 dB and
// more into the limiter).
// No exception leaves the library.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#  if defined(BK_LOUDNESS_PROC_BUILD)
#    define BK_LOUDNESS_PROC_EXPORT __declspec(dllexport)
#  else
#    define BK_LOUDNESS_PROC_EXPORT __declspec(dllimport)
#  endif
#else
#  define BK_LOUDNESS_PROC_EXPORT __attribute__((visibility("default")))
#endif

// Stream format passed to BKLoudnessProc::Configure.
struct LoudnessProcFormat {
    float sampleRate;      // Hz; 44100, 48000 or 96000 in the product (see Configure for all accepted rates)
    int32_t channelMode;   // 1 mono, 2 stereo, 6 for 5.1 in the order L R C LFE Ls Rs
};
static_assert(sizeof(LoudnessProcFormat) == 8, "LoudnessProcFormat is an 8-byte ABI record");

// Correction settings passed to BKLoudnessProc::Configure: thirteen 32-bit words.
// Words marked "fixed" are written by the caller with constant values; the processor does not read them.
struct LoudnessProcSettings {
    float targetLoudnessLufs;       // word 0: target integrated loudness, -60 to 0 LUFS
    float fixedWord1;               // word 1: fixed (-5.0)
    float truePeakThresholdDbtp;    // word 2: limiter threshold, -30 to +3 dBTP
    int32_t limiterProfile;         // word 3: 0 "Linear PCM", 1 "AC3 Protect" (see LoudnessLimiterProfile)
    int32_t fixedWord4;             // word 4: fixed (4)
    int32_t fixedWord5;             // word 5: fixed (2)
    float fixedWord6;               // word 6: fixed (-3.0)
    int32_t unusedWord7;            // word 7: 0
    float fixedWord8;               // word 8: fixed (18.0)
    float shortTermMaxLufs;         // word 9: ceiling for the corrected maximum short-term loudness,
                                    //         -60 LUFS or above; 0 (or any value >= 0) means no ceiling
    float maxBoostDb;               // word 10: largest gain, >= 0 dB; >= 100 means unbounded ("Disregard")
    float maxReductionDb;           // word 11: largest attenuation as a negative gain, <= 0 dB;
                                    //          <= -100 means unbounded ("Disregard")
    float shortTermMaxCopyLufs;     // word 12: the caller repeats word 9 here; not read
};
static_assert(sizeof(LoudnessProcSettings) == 52, "LoudnessProcSettings is a 52-byte ABI record");

// Profiles of the limiter selected by LoudnessProcSettings::limiterProfile.
//   LinearPcm:  for programmes delivered as linear PCM. Ceiling 0.1 dB below the threshold (before
//               the programme's own margin, above), enough to absorb the limiter's own detector
//               tolerance on content below 0.45 of the rate. Release time constant 50 ms, no hold: transparent on short peaks.
//   Ac3Protect: for programmes that will be encoded with a lossy codec such as AC-3, whose decoded
//               waveform overshoots the PCM it was given. Ceiling 1.0 dB below the threshold as
//               headroom for that overshoot, a 10 ms hold and a 200 ms release, so that the gain
//               moves slowly and the codec does not see fast gain modulation.
enum class LoudnessLimiterProfile : int32_t {
    LinearPcm = 0,
    Ac3Protect = 1,
};

// Detailed results of one pass, filled by BKLoudnessProc::GetResults: eighteen 32-bit words.
// Loudness values use the same finite floors as LoudnessSummary.
struct LoudnessResults {
    float integratedLufs;           // gated integrated loudness; -99 when no block passed the gates
    float loudnessRangeLu;          // EBU Tech 3342 loudness range; 0 when there are no short-term values
    float rangeLowLufs;             // 10th percentile of the gated short-term values; -99 when none
    float rangeHighLufs;            // 95th percentile of the gated short-term values; -99 when none
    float maxMomentaryLufs;         // highest momentary (400 ms) loudness
    float maxShortTermLufs;         // highest short-term (3 s) loudness
    float maxTruePeakDbtp;          // highest true peak over all channels
    float relativeGateLufs;         // relative gate of the integrated loudness; -99 when none
    float correctionGainDb;         // static gain: planned (analysis) or applied (correction)
    float maxLimiterReductionDb;    // deepest limiter gain reduction (<= 0); 0 after analysis
    uint32_t gatedBlockCount;       // 400 ms blocks above both gates
    uint32_t blockCount;            // complete 400 ms blocks
    float programmeSeconds;         // measured length of the pass in seconds
    uint32_t warningBits;           // as LoudnessSummary::warningBits
    int32_t mode;                   // 1 analysis (the source), 2 correction (the corrected output)
    int32_t channelCount;           // 1, 2 or 6
    float sampleRate;               // Hz
    float maxSamplePeakDbfs;        // highest sample peak over all channels
};
static_assert(sizeof(LoudnessResults) == 72, "LoudnessResults is a 72-byte ABI record");

// Summary of one pass, filled by BKLoudnessProc::GetSummary: nineteen 32-bit words.
// After analysis it describes the source; once a correction pass has begun, the corrected output
// (as emitted, without the leading latency frames). Every value is finite and within -99 to +99,
// so it fits the two-digit fields of a Broadcast-Wave bext chunk; channels that are silent or absent
// read -99.
struct LoudnessSummary {
    float integratedLufs;           // word 0: integrated loudness, LUFS (-99 when nothing passed the gates)
    float loudnessRangeLu;          // word 1: loudness range, LU (0 to 99)
    float truePeakDbtp[6];          // words 2-7: true peak of each channel in processor order, dBTP
    float samplePeakDbfs[6];        // words 8-13: sample peak of each channel, dBFS
    float maxMomentaryLufs;         // word 14: maximum momentary loudness, LUFS
    float maxShortTermLufs;         // word 15: maximum short-term loudness, LUFS
    float correctionGainDb;         // word 16: static correction gain, dB (planned after analysis)
    uint32_t warningBits;           // word 17: 0 (+0.0f) when there is no warning; otherwise
                                    //          LoudnessWarningFlag | one or more LoudnessWarning* bits
    float maxLimiterReductionDb;    // word 18: deepest limiter gain reduction, dB (<= 0)
};
static_assert(sizeof(LoudnessSummary) == 76, "LoudnessSummary is a 76-byte ABI record");

// Word 17 of a summary with a warning carries the bit pattern of 1.0f in its upper bits, so that it
// reads as non-zero both as an integer and as a float; the reasons sit in the low bits.
inline constexpr uint32_t LoudnessWarningFlag = 0x3F800000u;
// The output the plan foresees misses the target by more than 0.1 LU (the tolerance of an
// integrated loudness measurement in EBU Tech 3341): the limiter, as the analysis foresees it,
// gives no output that loud while more gain still adds loudness (the plan takes the loudest output
// it gives; once set for a target by that, set for every louder one), or Max Boost, Max Reduction
// or the short-term ceiling keep the gain from the gain that would reach the target (Max Reduction
// may hold the output louder than it). A foreseen output within 0.1 LU of the target does not set
// it; the corrected output's own miss is LoudnessWarningOutputMissesTarget.
inline constexpr uint32_t LoudnessWarningTargetUnreachable = 1u << 0;
// The short-term ceiling cannot be kept (the gain it needs lies beyond Max Reduction), or after
// correction the output's maximum short-term loudness lies more than 0.1 LU above it.
inline constexpr uint32_t LoudnessWarningShortTermCeiling = 1u << 1;
// No 400 ms block of the source passed the gates (silence, or shorter than 400 ms): nothing to correct.
inline constexpr uint32_t LoudnessWarningSourceNotMeasurable = 1u << 2;
// After correction the output's integrated loudness lies more than 0.5 LU from the target.
inline constexpr uint32_t LoudnessWarningOutputMissesTarget = 1u << 3;
// After correction the output's true peak could lie above the limiter threshold: the output meter
// reads it less than 0.05 dB under the threshold, or above it. The meter's tolerance is 0.05 dB: it
// reads limited output (clipped material, near-band-edge content, at any depth of limiting) at most
// 0.04 dB under an ideal reconstruction, so such an output whose ideal true peak passes the
// threshold warns. Saturated full-band noise, whose energy reaches the Nyquist frequency, it reads
// up to 0.075 dB under: such an output warns from 0.025 dB over the threshold (the limiter holds it
// under). An output up to 0.05 dB under the threshold may warn too.
inline constexpr uint32_t LoudnessWarningTruePeakOverThreshold = 1u << 4;
// The correction pass started without an analysis pass; it applies no gain, only the limiter.
inline constexpr uint32_t LoudnessWarningNoAnalysis = 1u << 5;
// A sample of the programme was damaged, in the analysis pass or the correction pass: not a number
// (NaN, +inf or -inf), or beyond LoudnessLargestSample (below): it was read as silence (by the
// meters, the plan and the limiter alike) and written to the output as 0. The rest of the
// programme is corrected as if that sample were 0.
inline constexpr uint32_t LoudnessWarningDamagedSamples = 1u << 6;

// The largest sample magnitude the processor reads: 100 (+40 dBFS). A sample beyond it is handled
// as one that is not a number (LoudnessWarningDamagedSamples). No programme reaches it, while the
// finite garbage of an uninitialised buffer in a faulty render (1e21, 5e19, 1e3) passes it:
// - Real renders stay well under it: a floating-point mix runs at most a few tens of dB over full
//   scale before its master limiter.
// - The passes' arithmetic holds far beyond it: the limiter's detector squares differences of its
//   reconstruction in float, which overflows from about 1e19 (+380 dBFS; one sample of 1e21 left
//   the limiter's gain at 0 for the rest of the pass), and its gain comes out as exactly 0 below
//   about 1e-16 (320 dB of reduction; one sample of 5e19 silenced 0.14 s). At the lowest ceiling (-30 dBTP, less
//   the profile's and the programme's margins) a sample at the bound asks for less than that under
//   any gain short of 230 dB, and the gain releases from that depth as from any other.
// Read as audio, one sample of 1e3 in noise took the whole programme to Max Reduction. MivoHost
// counts the samples it reports by this same bound.
inline constexpr float LoudnessLargestSample = 100.0f;

// Result codes of the processor's operations.
enum class BKLoudnessProcResult : int32_t {
    Ok = 0,
    InvalidArgument = -1,      // null pointer, mode other than 1 or 2, frame count outside 1..one second
    UnsupportedFormat = -2,    // Configure: sample rate or channel mode not supported; settings out of range
    NotConfigured = -3,        // no successful Configure yet
    NoPass = -4,               // Process before Begin; GetResults of a pass that never began
    OutOfMemory = -5,          // Configure could not allocate; the previous configuration stays in force
};

// Receives the processed audio of one Process call: `frames` frames of every channel, in processor
// order, valid only during the call. Its return value is ignored.
typedef int32_t (*LoudnessProcessedCallback)(void* context, const float* const* processed, int32_t frames);

// The processor. Its five operations occupy the first five virtual slots in this order; it has no
// virtual destructor: free it only with DestroyBKLoudnessProc.
class BKLoudnessProc {
public:
    // Validates and applies the format and settings; allocates every buffer the passes need and
    // leaves the processor idle. Accepted sample rates: whole numbers of Hz from 8000 to 384000 that
    // are multiples of 10 Hz. Channel modes: 1, 2, 6. Returns Ok, InvalidArgument, UnsupportedFormat
    // or OutOfMemory; on failure the previous configuration (if any) stays in force.
    virtual BKLoudnessProcResult Configure(const LoudnessProcFormat* format, const LoudnessProcSettings* settings) = 0;

    // Starts a pass. Mode 1 (analysis) clears the source measurement. Mode 2 (correction) plans the
    // gain from the source measured so far and clears the output measurement and the limiter. Either
    // mode restarts the latency delay from silence. The callback (may be null) receives every
    // Process call's output: in mode 1 the unprocessed input, in mode 2 the corrected audio, both
    // delayed by the latency. Returns Ok, InvalidArgument or NotConfigured.
    virtual BKLoudnessProcResult Begin(int32_t mode, LoudnessProcessedCallback callback, void* context) = 0;

    // Feeds `frames` frames (1 to one second of frames) of every channel in processor order; calls
    // the callback exactly once with exactly `frames` frames before returning. `scratch` is the
    // caller's 80-byte area and is not used. Results do not depend on how a programme is split into
    // calls. A sample that is not a number (NaN, +inf, -inf) or beyond LoudnessLargestSample is read
    // as 0 in both passes and comes out as 0 (see LoudnessWarningDamagedSamples). Returns Ok, InvalidArgument, NotConfigured or
    // NoPass (then nothing is processed and the callback is not called).
    virtual BKLoudnessProcResult Process(const float* const* channels, int32_t frames, void* scratch) = 0;

    // Fills `results` for the pass of `mode` (1 analysis, 2 correction) as measured so far.
    // Returns Ok, InvalidArgument, NotConfigured or NoPass (then the record holds floors).
    virtual BKLoudnessProcResult GetResults(int32_t mode, LoudnessResults* results) = 0;

    // Fills `summary` for the pass begun last (see LoudnessSummary). Returns Ok, InvalidArgument,
    // NotConfigured or NoPass (then the record holds floors and no warning).
    virtual BKLoudnessProcResult GetSummary(LoudnessSummary* summary) = 0;

protected:
    ~BKLoudnessProc() = default;
};

// Creates a processor; null when memory is short.
extern "C" BK_LOUDNESS_PROC_EXPORT BKLoudnessProc* CreateBKLoudnessProc(void);

// Frees a processor made by CreateBKLoudnessProc; null is ignored.
extern "C" BK_LOUDNESS_PROC_EXPORT void DestroyBKLoudnessProc(BKLoudnessProc* processor);
