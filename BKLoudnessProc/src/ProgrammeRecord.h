// Compact record of a programme kept by the analysis pass for planning the correction.
#pragma once

#include "InterSamplePeakDetector.h"
#include "ProcessorFormat.h"

#include <cstdint>
#include <vector>

namespace bkloudness {

// For every segment of the programme (one loudness sub-block, 100 ms / n: 3.3 ms at the product's
// rates) the channel-weighted K-weighted energy, as the loudness meter sums it, and the highest
// inter-sample peak over the channels as the limiter's detector reads it at unity gain with its
// place in the segment (see peakOfHeldSubBlock for which intervals the detector reads): the energy as a 16-bit logarithmic code (0.01 dB steps), the peak in 12
// bits (0.05 dB steps) beside its place in 16ths of the segment. 4 bytes a segment, 4.3 MB per hour
// at 300 segments a second.
//
// The capacity is fixed at prepare (about 55 minutes at 300 segments a second); a longer programme
// merges neighbouring segments (energies added, the larger peak kept) by the smallest factor that
// keeps a whole number of segments per 100 ms, down to one segment per 100 ms; beyond that (some
// 27 hours) the record is marked overflowed and the correction is planned without it.
class ProgrammeRecord {
public:
    // A multiple of 30 (every merge factor divides it) and of a large power of two.
    static constexpr int64_t capacitySegments = 30 * (1 << 15);

    // One segment: energy (channel-weighted sum of squares of the K-weighted signal over its
    // frames), peak (linear amplitude at unity gain), where the peak lies (0 to 1 across the
    // segment, to within a 16th) and length in loudness sub-blocks.
    struct Segment {
        double energy = 0.0;
        double peak = 0.0;
        double place = 0.5;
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
    // segment (the last one's peak read from its own samples only).
    int64_t segmentCount() const noexcept { return count_; }
    Segment segment(int64_t k) const noexcept;
    Segment tail() const noexcept;

    int subBlocksPerSegment() const noexcept { return subBlocksPerSegment_; }
    int subBlocksPer100ms() const noexcept { return subBlocksPer100ms_; }
    int subBlockFrames() const noexcept { return subBlockFrames_; }
    bool overflowed() const noexcept { return overflowed_; }

    // Bytes the record keeps per hour of programme at its present resolution.
    double bytesPerHour() const noexcept;

private:
    int historyFrames() const noexcept;
    struct Peak {
        float value = 0.0f;
        int frame = 0;     // interval of the highest reading, from the sub-block's first frame
    };
    Peak peakOfHeldSubBlock() noexcept;
    void addToSegment(double energy, Peak peak) noexcept;
    void mergeSegments() noexcept;

    InterSamplePeakDetector detector_;
    int channels_ = 0;
    int subBlockFrames_ = 0;           // frames of one loudness sub-block
    int subBlocksPer100ms_ = 0;
    int subBlocksPerSegment_ = 1;      // grows when segments merge
    std::vector<uint16_t> energyCodes_;
    std::vector<uint16_t> peakCodes_;
    int64_t count_ = 0;                // whole segments recorded
    bool overflowed_ = false;

    // Per channel: historyFrames of the past, the held sub-block (complete, its energy known, its
    // peak waiting for the detector's look-ahead) and the sub-block in progress.
    std::vector<std::vector<float>> samples_;
    std::vector<float> readings_;      // the detector's reading of each interval of a sub-block
    int filled_ = 0;                   // valid frames of samples_ after the history
    bool holding_ = false;             // a complete sub-block waits for its peak
    double heldEnergy_ = 0.0;
    // The segment being gathered from sub-blocks.
    double gatheredEnergy_ = 0.0;
    double gatheredPeak_ = 0.0;
    double gatheredPlace_ = 0.0;        // of the gathered peak, across the whole segment
    int gatheredSubBlocks_ = 0;
};

} // namespace bkloudness
