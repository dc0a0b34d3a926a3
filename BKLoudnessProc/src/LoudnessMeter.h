// Complete BS.1770-4 / EBU R 128 measurement of a multichannel stream.
#pragma once

#include "IntegratedLoudness.h"
#include "KWeightingFilter.h"
#include "LoudnessRange.h"
#include "ProcessorFormat.h"
#include "ProgrammeRecord.h"
#include "SlidingWindowSum.h"
#include "TruePeakMeter.h"

#include <cstdint>
#include <vector>

namespace bkloudness {

// Everything measured so far. Loudness in LUFS and LU; -inf where nothing was measured.
struct LoudnessMeasurement {
    int channels = 0;
    int64_t frames = 0;
    IntegratedLoudness::Result integrated{};
    // The gating blocks behind `integrated` (the meter's own, valid while it lives and is not
    // reset): what the loudness would be with a gain applied.
    const IntegratedLoudness* blocks = nullptr;
    LoudnessRange::Result range{};
    double maxMomentaryLufs = 0.0;
    double maxShortTermLufs = 0.0;
    double truePeak[maxChannels] = {};     // linear amplitude
    double samplePeak[maxChannels] = {};   // linear amplitude
    double detectorShortfall[maxChannels] = {};   // TruePeakMeter::detectorShortfall (>= 1)
    double nearNyquistLevel[maxChannels] = {};    // TruePeakMeter::nearNyquistLevel (linear)
    // Over all channels, level k (NearNyquistShares): the largest near-Nyquist share of a passage
    // whose loudest sample lies at that level or louder (TruePeakMeter::nearNyquistShares).
    NearNyquistShares::Table nearNyquistShares{};
};

// The largest near-Nyquist share of a passage whose loudest point reaches loudestDbfs, or lies
// less than 1 dB under it (the level that holds it counts whole); 0 where none.
double nearNyquistShareFrom(const LoudnessMeasurement& measurement, double loudestDbfs) noexcept;

// K-weights every channel, sums the weighted mean squares in sub-blocks of 100 ms / n (n from the
// format, so at most 10 ms), and slides the 400 ms momentary and 3 s short-term windows over them
// at every sub-block. Each window's loudness is compared with its maximum at every sub-block, and
// at every 100 ms the momentary window is a gating block for the integrated loudness and the
// short-term window (once 3 s have passed) a value of the loudness range. At the start the windows
// count the time before the programme as silence. True and sample peaks are measured per channel
// on the unweighted signal.
class LoudnessMeter {
public:
    // Allocates for the format; may throw std::bad_alloc.
    void prepare(const ProcessorFormat& format);

    void reset() noexcept;

    // Also feeds every frame and sub-block energy to `record` (null: none); the record is reset
    // by its owner, not by reset().
    void attach(ProgrammeRecord* record) noexcept { record_ = record; }

    // Feeds `frames` (<= format.maxFrames) frames of every channel.
    void process(const float* const* channels, int frames) noexcept;

    LoudnessMeasurement measure() const noexcept;

    // Loudness of the windows that ended at the last sub-block boundary (-inf before any).
    double momentaryLufs() const noexcept;
    double shortTermLufs() const noexcept;

private:
    void completeSubBlock() noexcept;

    ProcessorFormat format_;
    std::vector<KWeightingFilter> filters_;
    // The channels that count towards loudness (not the LFE), in order: the ones filtered.
    int weighted_[maxChannels] = {};
    int weightedCount_ = 0;
    std::vector<TruePeakMeter> peaks_;
    ProgrammeRecord* record_ = nullptr;
    SlidingWindowSum momentary_;
    SlidingWindowSum shortTerm_;
    IntegratedLoudness integrated_;
    LoudnessRange range_;
    int subBlockFrames_ = 0;
    int subBlockFill_ = 0;                  // frames of the current sub-block seen so far
    double subBlockEnergy_[maxChannels] = {};
    int64_t subBlocks_ = 0;                 // complete sub-blocks
    int64_t frames_ = 0;
    double momentaryNormaliser_ = 0.0;      // 1 / frames in the momentary window
    double shortTermNormaliser_ = 0.0;      // 1 / frames in the short-term window
    double maxMomentaryPower_ = 0.0;
    double maxShortTermPower_ = 0.0;
};

} // namespace bkloudness
