#pragma once

#include "BKLoudnessProc.h"
#include "CSRVDSPAlgInterface.h"
#include "LoudnessEngine.h"
#include "RadarHistory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// How a correction DSP object makes and frees its loudness processor: the library's own pair
// unless a caller (a test) hands in another.
struct LoudnessProcessorFactory
{
    std::function<BKLoudnessProc*()> create = CreateBKLoudnessProc;
    std::function<void(BKLoudnessProc*)> destroy = DestroyBKLoudnessProc;
};

// The product's correction DSP object. It drives one BKLoudnessProc through two passes over a
// programme (analysis, then correction), turning the eight parameters into the processor's
// settings, and measures the programme itself with two measurement engines: the source engine on
// the input during the analysis pass, the processed engine on the corrected output during the
// correction pass. It keeps the summaries of both passes and hands out the engines' radar
// histories and the summaries as data arrays.
//
// Passes run only at 44100, 48000 and 96000 Hz; at any other rate the input is copied to the
// output. Channels: 1, 2 or 6 (5.1; the host's order is given by "Surr. Ch. Order"; the processor
// and the engines see L R C LFE Ls Rs). The corrected output is delayed by the processor's latency
// (29, 31 and 61 frames at the three rates). Wherever a block's output is not written by the
// processor (no pass, not active, a channel count the processor was not configured with, or while
// a control operation holds the processor and engines), the input is copied through.
//
// Threads: Process runs on one audio thread at a time, takes no lock, is noexcept and allocates
// nothing. Every other operation may run on any other thread. Operations that replace, reset or
// reconfigure the processor or the engines (SetChannels, Configure, BeginAnalysis,
// BeginCorrection, EndAnalysis, EndCorrection, ResetResults) run one at a time (controlMutex) and
// first withdraw both from the audio side: blocks that start afterwards leave them alone, and the
// operation waits until a block already inside them has left. Only these control operations wait,
// for at most one block. They hold engineMutex only while they rebuild, reset or reconfigure an
// engine or store a summary, never while the processor works: a data-array read (the editor's
// radar, on the GUI thread) waits for no processor call, not even for the correction plan a
// pass's finish has the processor make (about a second per hour of programme). GetDataArray copies
// a data array into the object's own buffer of that kind under engineMutex and answers a pointer
// to it, which stays valid and unchanged only until the next read of the same kind, from any
// thread: the editor's idle and the host's results read the same summary on two threads, so a
// reader that may meet another (every reader in the product) takes CopyDataArray, which copies
// into the caller's own buffer before engineMutex is let go.
// Control operations may throw std::bad_alloc and the errors the measurement engines pass on;
// the object then stays usable.
class BKMivoDSP : public CSRVDSPAlgInterface
{
public:
    // Kinds of GetDataArray.
    static constexpr int kSourceRadar = 0;
    static constexpr int kProcessedRadar = 1;
    static constexpr int kAnalysisSummary = 2;
    static constexpr int kCorrectionSummary = 3;
    static constexpr int kRadarValueCount = RadarHistory::kSlotCount; // 360
    static constexpr int kSummaryWordCount = 19;
    // Channel orders of "Surr. Ch. Order".
    static constexpr int kChannelOrderFilm = 0;
    static constexpr int kChannelOrderSmpte = 1;
    static constexpr int kChannelOrderDts = 2;
    // Largest channel count the object takes.
    static constexpr int kMaxChannels = 6;

    // The plug-in DSP object passes 48000 Hz and 256 frames. Builds the parameter map and factory
    // presets, creates both engines for sampleRateHz and 2 channels (the processed engine first),
    // applies preset 0 ("Default"). No processor exists until the first analysis start.
    BKMivoDSP(double sampleRateHz, int blockSizeFrames, LoudnessProcessorFactory factory = {});
    // Destroys both engines and the processor. No Process call may run.
    ~BKMivoDSP() override;

    // n = the smaller count. Counts other than 1, 2 and 6 (all the processor takes) are ignored.
    // A new count rebuilds both engines for it, keeping the processed engine's configuration
    // (their measurements and radar histories start empty). The processor keeps the count it was
    // configured with and is fed only while the count equals it. Answers 0.
    int SetChannels(int inputChannels, int outputChannels) override;
    // The channel count: 2 until SetChannels changes it.
    int GetNumChannels() override;
    // One block of frames frames; inputs and outputs hold GetNumChannels() channel pointers in the
    // host's order. Zeroes the first GetNumChannels() entries of both value arrays; reports
    // kStatusRateSupported in changedIndices while the format-changed flag is set; feeds the
    // source engine (analysis), the processor in chunks of at most one second of frames (either
    // pass) and the processed engine with the corrected output (correction) while active. Does
    // nothing for frames <= 0 and nothing beyond the value arrays while the integer property is
    // non-zero.
    void Process(float** inputs, float** outputs, float* inputValues, float* outputValues, int frames,
                 int* changedIndices, int* changedCount) noexcept override;
    // Converts the parameters (convertCorrectionSettings); with rebuild, follows the sample rate
    // (rebuilding both engines when a supported rate differs from the one they were built for, or
    // an engine is not set up) and clears the format-changed flag; configures both engines when
    // their configuration changed and the processor (when there is one); clears the changed flag.
    void Configure(bool rebuild) override;
    // Does nothing.
    void Suspend() override;
    // The empty text.
    std::string GetGroupName() override;

    // Recomputes whether the current sample rate is 44100, 48000 or 96000 Hz and answers it.
    bool IsSampleRateSupported();
    // Starts the analysis pass over a programme of frames frames: a new processor replaces the old
    // one, the engines are reset, Configure(true), the processor begins mode 1; the length class
    // (the radar scale) follows the programme length.
    void BeginAnalysis(int frames);
    // Starts the correction pass on the processor of the last analysis start. Nothing without one.
    void BeginCorrection();
    // Finish the pass: fetch its results and summary; the pass status becomes 1/3 when the summary
    // carries a warning (word 17 non-zero), else 0. Nothing without a processor.
    void EndAnalysis();
    void EndCorrection();
    // Clears the correction's flags, status and processed engine; unless correctionOnly, the
    // analysis's too.
    void ResetResults(bool correctionOnly);
    bool HasAnalysisResult() const;   // analysis running or done
    bool HasCorrectionResult() const; // correction running or done
    // The four pass flags on their own.
    bool IsAnalysisRunning() const { return analysisRunning.load(); }
    bool IsAnalysisDone() const { return analysisDone.load(); }
    bool IsCorrectionRunning() const { return correctionRunning.load(); }
    bool IsCorrectionDone() const { return correctionDone.load(); }
    float GetAnalysisStatus() const;
    float GetCorrectionStatus() const;
    void SetAnalysisStatus(float status);
    // which 0: the source radar's write position at its last read; 1: the processed radar's; 0
    // while it is unread since a reset (and for any other which).
    int GetRadarPosition(int which) const;
    // Stores whether passes may see audio; answers whether that changed.
    bool SetActive(bool isActive);
    // Kinds 0 and 1: the radar history (360 values, dB) of the source / processed engine at the
    // scale of the length class. count is 360 when a slot was completed since the last read of
    // that kind, 1 (with one meaningless value) when not, 0 (null) when the engine has none.
    // Kinds 2 and 3: the analysis / correction summary, count 19. Any other kind: 0 and null.
    const float* GetDataArray(int kind, int& count);
    // The same array as GetDataArray (and the same effect on a radar's last read position), copied
    // into buffer under the lock as copyDataArrayInto (DataArrayCopy.h) says; answers the count
    // copied. A buffer too small is replaced under the lock: Process never takes it.
    int CopyDataArray(int kind, std::vector<float>& buffer);
    // 360 for kinds 0 and 1, 19 for 2 and 3, else 0; 0 for every kind while an engine is missing.
    int GetDataArrayCount(int kind);

    // Programme length in seconds and its length class (0 to 8), set at analysis start.
    float GetProgrammeSeconds() const;
    int GetLengthClass() const;
    // The processor of the last analysis start, or null. Calls on it must not overlap Process.
    BKLoudnessProc* GetProcessor() const;
    // The configuration of the source (which 0) or processed (which 1) engine: false, with config
    // untouched, when that engine is missing or not set up.
    bool GetEngineConfig(int which, LoudnessEngineConfig& config);

    // The processor's callback, with the object as context: copies the corrected audio of the
    // running Process call into its outputs (no more channels and frames than that call has).
    // Answers 0.
    static std::int32_t ProcessedAudioCallback(void* context, const float* const* processed, std::int32_t frames);

private:
    class AudioWithdrawal;
    using ChannelPointers = std::array<float*, kMaxChannels>;

    void recreateEngines(int channels);
    void resetEngine(LoudnessEngineHandle& engine);
    // Both engines exist and took their last set-up.
    bool enginesSetUp();
    void finishPass(int mode, LoudnessResults& results, LoudnessSummary& summary, std::atomic<bool>& running,
                    std::atomic<bool>& done, std::atomic<float>& status);
    // Under engineMutex.
    const float* readDataArray(int kind, int& count);
    const float* readRadar(int kind, int& count);
    int dataArrayCount(int kind) const;
    ChannelPointers arrangeChannels(float** hostChannels, int channels, int order) const noexcept;
    void feedEngine(LoudnessEngineHandle& engine, const ChannelPointers& channels, int frames) noexcept;
    bool feedProcessor(const ChannelPointers& inputs, const ChannelPointers& outputs, int channels,
                       int frames) noexcept;

    // Audio side: the chunk whose output the callback writes.
    float** currentOutputs = nullptr; // output channel pointers of the running chunk (processor order), or null
    std::int32_t chunkOffset = 0;     // frames already handed to the processor within the running Process call
    int currentChannels = 0;          // pointers in currentOutputs
    int currentChunkFrames = 0;       // frames of the running chunk
    int callbackFrames = 0;           // frames the callback wrote for the running chunk

    std::atomic<float> programmeSeconds{0.0f}; // s, set at analysis start
    std::atomic<std::int32_t> lengthClass{0};  // 0 to 8, set at analysis start
    LoudnessSummary analysisSummary{};         // written and read under engineMutex
    LoudnessSummary correctionSummary{};
    LoudnessResults analysisResults{};
    LoudnessResults correctionResults{};
    std::atomic<std::int32_t> channelCount{2};
    std::int32_t gatingMode = 1;                          // passed to SetupLoudnessEngine
    std::atomic<std::int32_t> sourceRadarPosition{-1};    // 0 to 359 at the last read; -1 after a reset
    std::atomic<std::int32_t> processedRadarPosition{-1};
    std::atomic<bool> active{false};
    std::atomic<bool> rateSupported{false};
    std::atomic<bool> analysisRunning{false};
    std::atomic<bool> correctionRunning{false};
    std::atomic<bool> analysisDone{false};
    std::atomic<bool> correctionDone{false};
    // Hz the engines were last built for (by the constructor, a channel change or a rebuilding
    // Configure), whether or not their set-up took it: a rebuilding Configure at a pass rate
    // rebuilds them only when it differs, since a rebuild costs their whole set-up.
    std::int32_t engineRateHz = 0;
    std::atomic<std::int32_t> channelOrder{0};  // "Surr. Ch. Order" at the last Configure
    LoudnessEngineHandle processedEngine;       // owned; empty only after a failed creation
    LoudnessEngineHandle sourceEngine;
    BKLoudnessProc* processor = nullptr;        // owned; null until the first analysis start; under controlMutex
    // Keeps the control operations from overlapping, and with them every use of the processor.
    // Recursive: BeginAnalysis runs Configure through its virtual slot while holding it. Taken
    // before engineMutex, never after it.
    std::recursive_mutex controlMutex;
    // Guards the engines' existence and state and the two summaries between the control
    // operations and the data-array reads; held only for short steps, never around a processor call.
    std::mutex engineMutex;
    std::atomic<float> analysisStatus{1.0f};
    std::atomic<float> correctionStatus{1.0f};

    LoudnessProcessorFactory processorFactory;
    // What the processor was configured with: it is fed only while channelCount equals
    // processorChannels, in chunks of at most processorChunkFrames (one second at its rate).
    int processorChannels = 0;
    int processorChunkFrames = 0;

    // The hand-over between the control side and Process. audioMayUse is false while a control
    // operation holds the engines and the processor; blockSequence is odd while Process is inside
    // a block. A control operation clears audioMayUse and, when the sequence is odd, waits until
    // it moves on: any block that could have seen audioMayUse true has then left.
    std::atomic<bool> audioMayUse{true};
    std::atomic<std::uint32_t> blockSequence{0};

    // The copies GetDataArray hands out.
    std::array<std::array<float, kRadarValueCount>, 2> radarCopies{};
    std::array<std::array<float, kSummaryWordCount>, 2> summaryCopies{};
    static_assert(sizeof(LoudnessSummary) == kSummaryWordCount * sizeof(float));
    float noNewSlotValue = 0.0f; // the single value of a radar read with no completed slot
};
