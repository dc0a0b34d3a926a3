#pragma once

#include "AbsoluteValueBlock.h"
#include "AlgorithmBase.h"
#include "AlgorithmIOBlock.h"
#include "BlockVectorPath.h"
#include "DecibelBlock.h"
#include "DecibelBlock2.h"
#include "DecimatorBlock.h"
#include "DelayBlock.h"
#include "GainMatrixBlock.h"
#include "HistogramBlock.h"
#include "HistogramBlock2.h"
#include "KWeightingBlock.h"
#include "LevelGateBlock.h"
#include "LoudnessDescriptorOutputs.h"
#include "MappingBlock.h"
#include "MappingBlock2.h"
#include "MinMaxBlock.h"
#include "MinMaxBlock2.h"
#include "OperatorBlock.h"
#include "SamplePlayerBlock.h"
#include "TransmitterBlock.h"
#include "TruePeakInterpolatorBlock.h"
#include "WindowIntegratorBlock.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

// How the run loop computes the graph. Both give the same outputs, to the
// bit; the plain step is the reference the fast one is held to.
enum class LoudnessProcessStep
{
    // Frame by frame, one pass over all blocks per frame, each block's Execute.
    Plain,
    // Segment by segment (LoudnessDescriptorsSegments.cpp): the blocks that
    // run on every frame each take a whole segment of frames at once
    // (ExecuteFrames), keeping their state in registers and passing over
    // silent channels and levels that hold. In a float run the channel
    // levels are computed only as exactly as a float output needs
    // (DecibelBlockBase::ExecuteFramesForSingleOutputs). So a double run that
    // follows float runs without a start may carry a float run's level in
    // its first frame and its true-peak maximum with other last double bits
    // than the plain step; every run in one precision matches it to the bit.
    Fast,
};

// The loudness and true-peak measurement as one graph of 31 blocks: six host
// channels in (left, right, centre, low-frequency effects, left surround,
// right surround), the 17 LoudnessDescriptorOutputs out. The four sample-rate
// classes (Algo_LoudnessDescriptorsTruepeak.h) differ only in the rates set
// here and in the periods of the run loop's rate groups.
//
// Signal path: the I/O block hands the host channels to the decimator (a
// pass-through at 44.1/48 kHz, a 79-tap low-pass halving the rate at 88.2/96
// kHz), K-weighting, squaring and the channel-weighted sum (channel 4 stays
// out), which feeds four window integrators: 0.4 s and 3 s for momentary and
// short-term loudness, and the long and short windows the engine sets. The
// loudness values are gated 60 times per second (delays, absolute gates at
// -70, logical operators) into the integrated-loudness and loudness-range
// histograms. Beside it the true-peak interpolator, the magnitude of channel
// 4, the per-channel levels and their running maximum work on every frame.
//
// The graph is complete only with the mode of the same class applied
// (LoudnessModes.h): the constructor gives the blocks their rates, defaults
// and connections, the mode their measurement settings.
//
// Run loop: each frame is staged into the I/O block, the descriptor values
// are read from it, and the graph runs once over all 31 blocks in run order.
// A frame's values reach the outputs two frames later: output frame k
// carries the result for input frame k - 2, output frame 0 the mode's
// initial values. A NaN or infinite input sample enters the graph as 0.0,
// so it cannot leave the filters' states at NaN for the rest of the stream.
//
// The process step is chosen at construction (LoudnessProcessStep); the fast
// step is the default. It works through segments of up to kSegmentFrames
// frames that end where the run loop must see a single frame: at a frame of
// the 60-per-second groups (which run as the last pass of a segment), at a
// command-queue poll, and, while gliders move, at every glider step. Since the
// only feedback in the graph is the I/O block's one-frame staging, running
// each block over the segment in run order computes what the passes compute.
// Settings that no block's ExecuteFrames serves (a true-peak FIR or maximum,
// a mixing matrix, more than one staged frame) run frame by frame on the
// plain step.
//
// Threads: construction and parameters on the configuring thread;
// RunDouble/RunFloat on the processing thread, never at the same time. The
// run operations allocate nothing (the histograms update in place) and take
// no lock; they throw only the error of a queued parameter change under the
// manager's queued update strategy.
class LoudnessDescriptorsAlgorithm : public AlgorithmBase
{
public:
    static constexpr std::int32_t kHostChannels = 6;
    static constexpr std::int32_t kDescriptorOutputs = LoudnessOutputCount;
    // Host channels that count for loudness and true peak: all but the
    // low-frequency effects.
    static constexpr std::int32_t kPathChannels = 5;

    // The run loop's counters back to where a start needs them: the chunk
    // position, the glider service (step every 8 frames, clean-up every 1000,
    // both on the next frame), the command-queue poll and the rate groups,
    // so every group runs on the next frame. Returns 0; allocates nothing.
    int Reset() override;
    // 6 and 17: the I/O block's staging widths.
    int GetNumInputs() const override;
    int GetNumOutputs() const override;
    // Runs frames frames (0 or less does nothing) from six input buffers
    // into 17 output buffers; every pointer must be valid for frames samples,
    // except that an output the caller does not read may be null. A call of
    // N frames equals N calls of one. Returns 0.
    //
    // A null output is not written, and the fast step leaves idle the blocks
    // that feed only unread outputs (OutputsRead): the outputs read are the
    // same to the bit whatever else is read. An idle block keeps its state,
    // so a caller reads the same outputs from a start or reset on: an output
    // read again after being left null shows what its blocks made of the
    // frames they were given.
    int RunDouble(const double* const* inputs, double* const* outputs, int frames) override;
    int RunFloat(const float* const* inputs, float* const* outputs, int frames) override;

protected:
    // What sets the four sample-rate classes apart.
    struct RateClass
    {
        // Execution rate of the 60-per-second blocks: 60 / fs as a stored constant.
        double gatingExecutionRate;
        // Frames between two runs of the 60-per-second groups: fs / 60.
        std::int32_t gatingPeriodFrames;
        // 88.2 and 96 kHz: the loudness blocks behind the decimator run at
        // rate 0.5, on every second frame.
        bool halfRateLoudnessPath;
    };

    // Builds and connects the graph. Throws the framework's text when a block,
    // a rate, a default or a connection is refused; the blocks built so far
    // are destroyed.
    LoudnessDescriptorsAlgorithm(const RateClass& rateClass, LoudnessProcessStep step);

private:
    // Most frames the fast step takes at once.
    static constexpr std::int32_t kSegmentFrames = 64;
    // Working signals of one segment: element k of a signal belongs to pass k
    // of the segment, or, for the half-rate groups, to their k-th pass in it.
    struct SegmentBuffers
    {
        using Signal = std::array<double, kSegmentFrames>;

        // The frame the I/O block hands to the first blocks in each pass.
        std::array<Signal, kHostChannels> host;
        std::array<Signal, kPathChannels> decimated;
        // The decimator's outputs at the loudness group's passes (half rate only).
        std::array<Signal, kPathChannels> decimatedAtLoudnessPasses;
        std::array<Signal, kPathChannels> weighted;
        std::array<Signal, kPathChannels> squared;
        // The channel-weighted sum at the loudness group's passes.
        Signal summed;
        // The sum as the window group reads it at its passes (half rate only).
        Signal summedAtWindowPasses;
        std::array<Signal, kPathChannels> peaks;
        Signal lowFrequencyMagnitude;
        std::array<Signal, kHostChannels> levels;
        Signal overallPeak;
        // +0.0 throughout: what a block reads in place of a silent channel's
        // signal that the block before it passed over.
        Signal zeros{};
        // Passes of the segment on which the two half-rate groups run.
        std::array<std::int32_t, kSegmentFrames> loudnessPasses;
        std::array<std::int32_t, kSegmentFrames> windowPasses;
    };
    // The side paths of the graph that a run's outputs need. The short-term
    // loudness (output 1) and the gating chain behind outputs 0 and 4 to 8
    // always run; the gating runs only 60 times per second.
    struct OutputsRead
    {
        // The 0.4 s integrator: outputs 0, 4 and 5 (momentary and integrated loudness).
        bool momentary = true;
        // The long and short windows and their group: outputs 2 and 3.
        bool windows = true;
        // The true-peak interpolator, the low-frequency magnitude, the levels
        // and their maximum: outputs 9 to 15.
        bool peaks = true;
    };
    template <class Sample>
    static OutputsRead outputsRead(const Sample* const* outputs) noexcept;
    // Frames between two runs of the half-rate groups (88.2 and 96 kHz).
    static constexpr std::int32_t kHalfRatePeriodFrames = 2;

    // Advances a rate group's counter by one pass; true when the group runs in
    // this pass. The first pass after a reset (counter 0) runs every group.
    static bool groupRuns(std::int32_t& counter, std::int32_t periodFrames)
    {
        if (++counter > 0)
        {
            counter = -(periodFrames - 1);
            return true;
        }
        return false;
    }
    // A NaN or infinite sample enters the graph as silence. (Written as a
    // comparison, which NaN fails, on the sample widened to double, whose
    // magnitude exceeds the largest finite Sample only when it is infinite:
    // with one width throughout, loops of it vectorise.)
    template <class Sample>
    static double finiteOrSilence(Sample sample)
    {
        const double value = static_cast<double>(sample);
        constexpr double kLargestFinite = static_cast<double>(std::numeric_limits<Sample>::max());
        return std::fabs(value) <= kLargestFinite ? value : 0.0;
    }

    template <class Sample>
    int run(const Sample* const* inputs, Sample* const* outputs, int frames);
    // Run loop steps 1 to 6 for frame of the call: staging, output, the pass,
    // glider and command-queue service.
    template <class Sample>
    void runFrame(const Sample* const* inputs, Sample* const* outputs, int frame);
    // One pass of the whole graph in run order, the rate groups gated.
    void processStep() noexcept;
    void runMomentaryGatingGroup() noexcept;
    void runWindowGatingGroup() noexcept;
    // Glider and command-queue service after a frame's pass.
    void serviceFrame();
    void resetRunState() noexcept;

    // --- The fast step (LoudnessDescriptorsSegments.cpp) ---
    template <class Sample>
    void runSegments(const Sample* const* inputs, Sample* const* outputs, int frames);
    // True when every block that runs on each frame can take a segment at once.
    bool segmentsApply() const;
    // Frames of the next segment, 1 to kSegmentFrames, at most remaining.
    std::int32_t segmentLength(std::int32_t remaining) const;
    // The frames start to start + count - 1 of the call as one segment; the
    // service of those frames is the caller's.
    template <class Sample>
    void processSegment(const Sample* const* inputs, Sample* const* outputs, int start, int count) noexcept;
    // The true-peak path over a segment's passes, from the staged host
    // channels into the peaks, levels and overall peak of b.
    template <class Sample>
    void processPeaks(SegmentBuffers& b, std::int32_t passes) noexcept;
    // The copies at a segment's edges, on the blocks' vector path (the same
    // values on every path: they only widen, test and narrow):
    // out[k] = finiteOrSilence(in[k]) for k < count;
    template <class Sample>
    static void stageFinite(const Sample* in, double* out, std::int32_t count) noexcept;
    // the outputs of passes 0 to count - 1 of a segment into output[k]: per
    // pass from perPass, or held where perPass is null.
    template <class Sample>
    static void writePasses(const double* perPass, double held, Sample* output, std::int32_t count) noexcept;
    // The loops of the two above, written once for every path.
    template <class Sample>
    [[gnu::always_inline]] static inline void stageFiniteLoop(const Sample* in, double* out,
                                                              std::int32_t count) noexcept;
    template <class Sample>
    [[gnu::always_inline]] static inline void writePassesLoop(const double* perPass, double held, Sample* output,
                                                              std::int32_t count) noexcept;
#if LOUDNESS_BLOCKS_AVX2_PATH
    template <class Sample>
    static void stageFiniteAvx2(const Sample* in, double* out, std::int32_t count) noexcept;
    template <class Sample>
    static void writePassesAvx2(const double* perPass, double held, Sample* output, std::int32_t count) noexcept;
#endif
    // The record for the next block member, with its channel counts.
    const BlockConstructionRecord& record(std::int32_t inputs, std::int32_t outputs);
    void placeBlocks();
    void connectBlocks();

    const RateClass rateClass_;
    const LoudnessProcessStep step_;
    // Working signals of the fast step; allocated with the algorithm.
    std::unique_ptr<SegmentBuffers> segment_;
    // Rate-gate counters, one per group; a group runs when its counter,
    // advanced once per pass, passes 0, and then waits period - 1 passes.
    std::int32_t loudnessPathGate_ = 0;   // 0.5 group 1 (88.2/96 kHz)
    std::int32_t momentaryGatingGate_ = 0; // 60/s group 1: loudness values, gating, histograms
    std::int32_t windowPathGate_ = 0;      // 0.5 group 2 (88.2/96 kHz)
    std::int32_t windowGatingGate_ = 0;    // 60/s group 2: short-window maximum, window levels

    // The blocks, in construction order (instance names in the comments).
    SR2E8897F0 decimator_;             // "3E2CB924"
    SR7B382C00 kWeighting_;            // "45333ECD"
    SRC80BBDC3 squaring_;              // "CA4F6D9F"
    SR3CAE437B channelWeights_;        // "AB19BEE7"
    SRCA597C20 momentaryWindow_;       // "88722A4B" 0.4 s
    SRCA597C20 shortTermWindow_;       // "FB302B54" 3 s
    SR5F198C63 loudnessMapping_;       // "11094181" mean power -> momentary, short-term loudness
    SR8048EE40 constantOne_;           // "697A8C7B"
    SR473AD97A momentaryFanOut_;       // "B6A503DB"
    SR05189D38 momentaryValueDelay_;   // "73827E20" 0.2 s
    SR05189D38 momentaryGateDelay_;    // "342204F0" 0.4 s
    SR9C1F7999 momentaryGate_;         // "E3110368" -70
    SR9C1F7999 momentaryDelayedGate_;  // "A4B179B8" -70
    SRF9753FAB momentaryAccept_;       // "247DD7E9"
    SR8ABD8CE8 integratedHistogram_;   // "2C4E5490"
    SR473AD97A shortTermFanOut_;       // "A1DFE796"
    SR05189D38 shortTermValueDelay_;   // "64F89A6D" 1.5 s
    SR05189D38 shortTermGateDelay_;    // "2358E0BD" 3 s
    SR9C1F7999 shortTermGate_;         // "F46BE725" -70
    SR9C1F7999 shortTermDelayedGate_;  // "B3CB9DF5" -70
    SRF9753FAB shortTermAccept_;       // "330733A4"
    SR3201EB8D rangeHistogram_;        // "3B34B0DD"
    SRCA597C20 longWindow_;            // "79668E51"
    SRCA597C20 shortWindow_;           // "F6DF053C"
    SR28A09C65 shortWindowMaximum_;    // "6F6FCE9E"
    SRDDC76E8B windowLevels_;          // "5B9EA9F8"
    SRE803A900 truePeak_;              // "8E2F76E0"
    SRD24602C6 lfeMagnitude_;          // "F9B1EC3A"
    SRD6EFF726 channelLevels_;         // "91683140"
    SRACEA929F overallTruePeak_;       // "509507E0"
    SRE4B035B0 io_;                    // "825B9222"
};
