#include "ProgrammeRecord.h"

#include "KWeightingFilter.h"
#include "MagnitudeSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace bkloudness {

namespace {

// Codes of powers (energies, squared peaks): 0 is silence, code k >= 1 stands for
// floorDb + (k - 1) * stepDb, which spans -400 to +255 dB: far beyond what float samples reach.
constexpr double floorDb = -400.0;
constexpr double stepDb = 0.01;
constexpr int codeCount = 65536;

uint16_t encodePower(double power) noexcept
{
    if (!(power > 0.0))
        return 0;
    const double steps = std::round((10.0 * std::log10(power) - floorDb) / stepDb);
    return static_cast<uint16_t>(std::clamp(steps + 1.0, 1.0, static_cast<double>(codeCount - 1)));
}

const std::array<double, codeCount>& powerTable() noexcept
{
    static const std::array<double, codeCount> table = [] {
        std::array<double, codeCount> t{};
        for (int k = 1; k < codeCount; ++k)
            t[static_cast<size_t>(k)] = std::pow(10.0, (floorDb + (k - 1) * stepDb) / 10.0);
        return t;
    }();
    return table;
}

// The places of a segment's crossings, in 16ths of the segment, 4 bits each.
constexpr int placeSteps = 16;

uint16_t encodePlaces(const std::array<double, ProgrammeRecord::crossingCount>& places) noexcept
{
    unsigned code = 0;
    for (int k = 0; k < ProgrammeRecord::crossingCount; ++k)
        code |= static_cast<unsigned>(std::clamp(static_cast<int>(places[k] * placeSteps), 0, placeSteps - 1)) << (4 * k);
    return static_cast<uint16_t>(code);
}

// The middle of the 16th of the segment that holds each crossing.
std::array<double, ProgrammeRecord::crossingCount> decodePlaces(uint16_t code) noexcept
{
    std::array<double, ProgrammeRecord::crossingCount> places{};
    for (int k = 0; k < ProgrammeRecord::crossingCount; ++k)
        places[k] = (((code >> (4 * k)) & (placeSteps - 1)) + 0.5) / placeSteps;
    return places;
}

// The crossings of two stretches, `earlier` then `later`, as one (places in one unit): the first
// reading at a level of the joined peak lies in the earlier stretch if that reaches the level,
// at its first crossing of a level no lower, else in the later one.
ProgrammeRecord::Crossings followedBy(const ProgrammeRecord::Crossings& earlier, const ProgrammeRecord::Crossings& later) noexcept
{
    if (!(later.peak > earlier.peak))
        return earlier;
    ProgrammeRecord::Crossings joined = later;
    for (int k = 0; k < ProgrammeRecord::crossingCount; ++k) {
        const double level = ProgrammeRecord::crossingLevels[k] * later.peak;
        for (int l = 0; l < ProgrammeRecord::crossingCount; ++l) {
            if (ProgrammeRecord::crossingLevels[l] * earlier.peak >= level) {
                joined.places[k] = earlier.places[l];
                break;
            }
        }
    }
    return joined;
}

} // namespace

void ProgrammeRecord::prepare(const ProcessorFormat& format)
{
    detector_.prepare();
    halfSample_.prepare();
    channels_ = format.channels;
    subBlocksPer100ms_ = format.subBlocksPer100ms;
    subBlockFrames_ = format.sampleRateHz / 10 / format.subBlocksPer100ms;
    energyCodes_.assign(static_cast<size_t>(capacitySegments), 0);
    peakCodes_.assign(static_cast<size_t>(capacitySegments), 0);
    placeCodes_.assign(static_cast<size_t>(capacitySegments), 0);
    readings_.assign(static_cast<size_t>(subBlockFrames_), 0.0f);
    curve_.assign(static_cast<size_t>(subBlockFrames_), 0.0f);
    samples_.assign(static_cast<size_t>(channels_), std::vector<float>(static_cast<size_t>(historyFrames() + bufferedSubBlocks * subBlockFrames_), 0.0f));
    // The K-weighted energy of a unit sample: its response's first 100 ms hold all but a
    // negligible part (the high-pass's slow tail).
    KWeightingFilter filter;
    filter.prepare(format.sampleRateHz);
    std::vector<float> impulse(static_cast<size_t>(format.sampleRateHz / 10), 0.0f);
    impulse[0] = 1.0f;
    double weights = 0.0;
    for (int c = 0; c < channels_; ++c)
        weights += format.weights[c];
    sampleEnergy_ = weights * filter.processSumOfSquares(impulse.data(), static_cast<int>(impulse.size()));
    // Builds the decoding table here rather than in the first plan.
    powers_ = powerTable().data();
    reset();
}

int ProgrammeRecord::historyFrames() const noexcept
{
    return std::max(detector_.reachBefore(), HalfSampleInterpolator::taps / 2 - 1);
}

void ProgrammeRecord::reset() noexcept
{
    subBlocksPerSegment_ = 1;
    count_ = 0;
    overflowed_ = false;
    for (auto& channel : samples_)
        std::fill(channel.begin(), channel.end(), 0.0f);
    held_ = historyFrames();
    filled_ = 0;
    holding_ = false;
    heldEnergy_ = 0.0;
    gatheredEnergy_ = 0.0;
    gathered_ = {};
    gatheredSubBlocks_ = 0;
}

void ProgrammeRecord::append(const float* const* channels, int offset, int frames) noexcept
{
    const int at = held_ + filled_;
    for (int c = 0; c < channels_; ++c)
        std::memcpy(samples_[static_cast<size_t>(c)].data() + at, channels[c] + offset, sizeof(float) * static_cast<size_t>(frames));
    filled_ += frames;
}

void ProgrammeRecord::completeSubBlock(double weightedEnergy) noexcept
{
    // The held sub-block's look-ahead is now complete: the whole next sub-block (at least 26
    // frames, more than the detector's reach after the intervals read) lies behind it.
    if (holding_) {
        addToSegment(heldEnergy_, peakOfHeldSubBlock());
        held_ += subBlockFrames_;
        // Room for the next sub-block: move the history and the new held sub-block to the front
        // (every few sub-blocks, not every one).
        if (held_ + 2 * subBlockFrames_ > static_cast<int>(samples_.front().size())) {
            const auto from = static_cast<size_t>(held_ - historyFrames());
            const auto keep = static_cast<size_t>(historyFrames() + subBlockFrames_);
            for (auto& channel : samples_)
                std::memmove(channel.data(), channel.data() + from, sizeof(float) * keep);
            held_ = historyFrames();
        }
    }
    holding_ = true;
    heldEnergy_ = weightedEnergy;
    filled_ = subBlockFrames_;
}

ProgrammeRecord::Crossings ProgrammeRecord::peakOfHeldSubBlock() noexcept
{
    // Every interval's reading is the highest point of the coarse curve over it (its two samples
    // and the half-sample point between them), over the channels. The detector then reads the
    // interval of the highest reading and the next, in the channel that reads highest there (the
    // lobe tops out within half a sample of the curve's highest point): the sub-block's peak is
    // the detector's own wherever the highest lobe is also the curve's highest point. The curve
    // reads other lobes up to 2.6 dB low (content towards 0.45 of the rate; much less below):
    // that only makes the plan's model a little less exact there, never the limiter. The cost per
    // sample does not depend on the content: reading every interval with the detector took a third
    // of the analysis pass's speed, reading those beside the loudest samples up to four fifths on
    // high tones.
    const auto n = static_cast<size_t>(subBlockFrames_);
    float* curve = curve_.data();
    float* readings = readings_.data();
    for (size_t c = 0; c < samples_.size(); ++c) {
        const float* x = samples_[c].data() + held_;
        // In separate passes over the sub-block so that each runs in vector lanes.
        halfSample_.afterEach(x, subBlockFrames_, curve);
        if (c == 0) {
            for (size_t i = 0; i < n; ++i)
                readings[i] = std::max(std::abs(curve[i]), std::max(std::abs(x[i]), std::abs(x[i + 1])));
        } else {
            for (size_t i = 0; i < n; ++i)
                readings[i] = std::max(readings[i], std::max(std::abs(curve[i]), std::max(std::abs(x[i]), std::abs(x[i + 1]))));
        }
    }
    // The first of the highest readings (none when all are 0 or NaN).
    float best = largestMagnitude(readings, subBlockFrames_);
    const auto bestAt = static_cast<size_t>(best > 0.0f ? firstAtLeast(readings, subBlockFrames_, best) : 0);
    if (best > 0.0f) {
        // In the channel (or channels) that reads highest there.
        const int first = static_cast<int>(bestAt), count = std::min(2, subBlockFrames_ - first);
        for (const auto& channel : samples_) {
            const float* x = channel.data() + held_ + first;
            if (std::max({std::abs(x[0]), std::abs(halfSample_.after(x)), std::abs(x[1])}) != best)
                continue;
            detector_.accumulate(x, count, readings + first);
        }
        best = std::max(best, std::max(readings[first], readings[first + count - 1]));
    }
    Crossings crossings{best, {}};
    size_t i = 0;
    for (size_t k = 0; k < crossingCount; ++k) {
        // A reading reaches a level when it is no lower than the level in double precision: the
        // least float that is, found once, lets the search compare floats.
        const double level = crossingLevels[k] * best;
        float least = static_cast<float>(level);
        if (static_cast<double>(least) < level)
            least = std::nextafter(least, std::numeric_limits<float>::infinity());
        i += static_cast<size_t>(firstAtLeast(readings + i, static_cast<int>(n - i), least));
        if (i == n)
            break;
        crossings.places[k] = static_cast<double>(i) + 0.5;
    }
    return crossings;
}

void ProgrammeRecord::addToSegment(double energy, const Crossings& subBlock) noexcept
{
    if (overflowed_)
        return;
    // A full record merges before a segment starts, so that the segment gathers at the new size.
    if (gatheredSubBlocks_ == 0 && count_ == capacitySegments) {
        mergeSegments();
        if (overflowed_)
            return;
    }
    gatheredEnergy_ += energy;
    Crossings part = subBlock;
    const double segmentFrames = static_cast<double>(subBlocksPerSegment_) * subBlockFrames_;
    for (double& place : part.places)
        place = (gatheredSubBlocks_ * subBlockFrames_ + place) / segmentFrames;
    gathered_ = followedBy(gathered_, part);
    if (++gatheredSubBlocks_ < subBlocksPerSegment_)
        return;
    store(count_, gatheredEnergy_, gathered_);
    ++count_;
    gatheredEnergy_ = 0.0;
    gathered_ = {};
    gatheredSubBlocks_ = 0;
}

void ProgrammeRecord::store(int64_t at, double energy, const Crossings& crossings) noexcept
{
    const auto i = static_cast<size_t>(at);
    energyCodes_[i] = encodePower(energy);
    peakCodes_[i] = encodePower(crossings.peak * crossings.peak);
    placeCodes_[i] = encodePlaces(crossings.places);
}

void ProgrammeRecord::mergeSegments() noexcept
{
    const int perChunk = subBlocksPer100ms_ / subBlocksPerSegment_;
    int factor = 0;
    for (int f = 2; f <= perChunk; ++f) {
        if (perChunk % f == 0) {
            factor = f;
            break;
        }
    }
    if (factor == 0) {
        overflowed_ = true;
        return;
    }
    const int64_t merged = count_ / factor;
    for (int64_t j = 0; j < merged; ++j) {
        double energy = 0.0;
        Crossings joined;
        for (int i = 0; i < factor; ++i) {
            const Segment part = segment(j * factor + i);
            energy += part.energy;
            Crossings crossings{part.peak, part.crossings};
            for (double& place : crossings.places)
                place = (i + place) / factor;
            joined = followedBy(joined, crossings);
        }
        store(j, energy, joined);
    }
    count_ = merged;
    subBlocksPerSegment_ *= factor;
}

ProgrammeRecord::Segment ProgrammeRecord::segment(int64_t k) const noexcept
{
    Segment s = levels(k);
    s.crossings = crossings(k);
    return s;
}

std::array<double, ProgrammeRecord::crossingCount> ProgrammeRecord::crossings(int64_t k) const noexcept
{
    return decodePlaces(placeCodes_[static_cast<size_t>(k)]);
}

ProgrammeRecord::Segment ProgrammeRecord::tail() const noexcept
{
    const int subBlocks = gatheredSubBlocks_ + (holding_ && !overflowed_ ? 1 : 0);
    Segment t{gatheredEnergy_, gathered_.peak, gathered_.places, subBlocks};
    if (subBlocks == 0)
        return t;
    // The gathered places are fractions of a whole segment; the tail is shorter.
    for (double& place : t.crossings)
        place *= static_cast<double>(subBlocksPerSegment_) / subBlocks;
    if (subBlocks > gatheredSubBlocks_) {
        // The held sub-block lacks its look-ahead: its largest sample times the detector's bound
        // stands for its peak (the plan limits it no less than the limiter will), in its middle.
        float magnitude = 0.0f;
        for (const auto& channel : samples_)
            for (int i = 0; i < subBlockFrames_; ++i)
                magnitude = std::max(magnitude, std::abs(channel[static_cast<size_t>(held_ + i)]));
        Crossings held{magnitude * detector_.boundFactor(), {}};
        held.places.fill((gatheredSubBlocks_ + 0.5) / subBlocks);
        const Crossings joined = followedBy({t.peak, t.crossings}, held);
        t.energy += heldEnergy_;
        t.peak = joined.peak;
        t.crossings = joined.places;
    }
    return t;
}

double ProgrammeRecord::bytesPerHour() const noexcept
{
    const double segmentsPerHour = 3600.0 * 10.0 * subBlocksPer100ms_ / subBlocksPerSegment_;
    return segmentsPerHour * static_cast<double>(sizeof(uint16_t) * 3);
}

} // namespace bkloudness
