// Compact record of a programme kept by the analysis pass for planning the correction.
#pragma once

#include "HalfSampleInterpolator.h"
#include "InterSamplePeakDetector.h"
#include "ProcessorFormat.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bkloudness {

// For every segment of the programme (one loudness sub-block, 100 ms / n: 3.3 ms at the product's
// rates):
// - the channel-weighted K-weighted energy, as the loudness meter sums it;
// - the peak: the highest reading over the channels of the signal between two samples (see
//   peakOfHeldSubBlock for how the intervals are read), at unity gain;
// - where the readings first reach each of crossingLevels times the peak: a limiter pulled only a
//   little starts at the loudest reading, one pulled hard at the first of many that top its
//   ceiling, so the model of the limiter picks the crossing that its gain makes the first to act.
// The energy and the squared peak as 16-bit logarithmic codes (0.01 dB steps), the four places in
// 16ths of the segment: 6 bytes a segment, 6.5 MB per hour at 300 segments a second.
//
// The capacity is fixed at prepare (about 55 minutes at 300 segments a second); a longer programme
// merges neighbouring segments (energies added, peaks and crossings as of the merged stretch) by
// the smallest factor that keeps a whole number of segments per 100 ms, down to one segment per
// 100 ms; beyond that (some 27 hours) the record is marked overflowed and the correction is planned
// without it.
class ProgrammeRecord {
public:
    // A multiple of 30 (every merge factor divides it) and of a large power of two.
    static constexpr int64_t capacitySegments = 30 * (1 << 15);

    // Fractions of the peak whose first crossings are kept: -6, -3, -1 and 0 dB.
    static constexpr int crossingCount = 4;
    static constexpr std::array<double, crossingCount> crossingLevels = {0.501, 0.708, 0.891, 1.0};

    // One segment: energy (channel-weighted sum of squares of the K-weighted signal over its
    // frames), peak (linear amplitude at unity gain), where the readings first reach each crossing
    // level (0 to 1 across the segment, to within a 16th) and length in loudness sub-blocks.
    struct Segment {
        double energy = 0.0;
        double peak = 0.0;
        std::array<double, crossingCount> crossings{};
        int subBlocks = 0;
    };

    // Allocates the record; may throw std::bad_alloc.
    void prepare(const ProcessorFormat& format);

    void reset() noexcept;

    // Called by the loudness meter: the frames of the sub-block in progress (in order, any split),
    // then at the end of every sub-block its channel-weighted energy.
    void append(const float* const* channels, int offset, int frames) noexcept;
    void completeSubBlock(double weightedEnergy) noexcept;

    // Segments recorded so far, then the tail: the sub-blocks not yet gathered into a whole
    // segment (the last one's peak bounded from its own samples only).
    int64_t segmentCount() const noexcept { return count_; }
    Segment segment(int64_t k) const noexcept;
    Segment tail() const noexcept;
    // Segment k's energy, peak and length without its crossings (left at 0), and its crossings:
    // most segments never need theirs.
    Segment levels(int64_t k) const noexcept
    {
        const auto at = static_cast<size_t>(k);
        return {powers_[energyCodes_[at]], std::sqrt(powers_[peakCodes_[at]]), {}, subBlocksPerSegment_};
    }
    std::array<double, crossingCount> crossings(int64_t k) const noexcept;

    int subBlocksPerSegment() const noexcept { return subBlocksPerSegment_; }
    // The energy one sample at unit level in every channel adds to a segment (channel-weighted,
    // K-weighted): what a click whose peak is the segment's carries, per squared peak.
    double sampleEnergy() const noexcept { return sampleEnergy_; }
    int subBlocksPer100ms() const noexcept { return subBlocksPer100ms_; }
    int subBlockFrames() const noexcept { return subBlockFrames_; }
    bool overflowed() const noexcept { return overflowed_; }

    // Bytes the record keeps per hour of programme at its present resolution.
    double bytesPerHour() const noexcept;

    // A stretch's peak and its crossings, the places in whatever unit the caller keeps.
    struct Crossings {
        double peak = 0.0;
        std::array<double, crossingCount> places{};
    };

private:
    int historyFrames() const noexcept;
    // The held sub-block's peak, its crossings in frames from its first frame.
    Crossings peakOfHeldSubBlock() noexcept;
    void addToSegment(double energy, const Crossings& subBlock) noexcept;
    void store(int64_t at, double energy, const Crossings& crossings) noexcept;
    void mergeSegments() noexcept;

    InterSamplePeakDetector detector_;
    HalfSampleInterpolator halfSample_;
    int channels_ = 0;
    int subBlockFrames_ = 0;           // frames of one loudness sub-block
    int subBlocksPer100ms_ = 0;
    int subBlocksPerSegment_ = 1;      // grows when segments merge
    const double* powers_ = nullptr;    // the power each code stands for
    std::vector<uint16_t> energyCodes_;
    std::vector<uint16_t> peakCodes_;  // of the squared peak
    std::vector<uint16_t> placeCodes_; // four 4-bit places, the lowest crossing level in the low bits
    int64_t count_ = 0;                // whole segments recorded
    double sampleEnergy_ = 0.0;
    bool overflowed_ = false;

    // Per channel: historyFrames of the past, the held sub-block (complete, its energy known, its
    // peak waiting for the look-ahead) and the sub-block in progress.
    std::vector<std::vector<float>> samples_;
    // Sub-blocks the sample buffer holds beyond the history, so that it moves its contents to the
    // front only every so often.
    static constexpr int bufferedSubBlocks = 16;
    int held_ = 0;                     // where the held sub-block (or the first one) starts in samples_
    int filled_ = 0;                   // valid frames of samples_ from held_
    std::vector<float> readings_;      // the reading of each interval of a sub-block, over the channels
    std::vector<float> curve_;         // one channel's coarse reading of each interval
    bool holding_ = false;             // a complete sub-block waits for its peak
    double heldEnergy_ = 0.0;
    // The segment being gathered from sub-blocks, its crossings in fractions of the segment.
    double gatheredEnergy_ = 0.0;
    Crossings gathered_;
    int gatheredSubBlocks_ = 0;
};

} // namespace bkloudness
