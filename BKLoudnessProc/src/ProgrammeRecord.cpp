#include "ProgrammeRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

double decodePower(uint16_t code) noexcept
{
    static const std::array<double, codeCount> table = [] {
        std::array<double, codeCount> t{};
        for (int k = 1; k < codeCount; ++k)
            t[static_cast<size_t>(k)] = std::pow(10.0, (floorDb + (k - 1) * stepDb) / 10.0);
        return t;
    }();
    return table[code];
}

// Peaks are coded in 12 bits, 0.05 dB steps from -180 dBTP (code 1) to +24.7 dBTP, 0 for silence,
// and share their 16 bits with the peak's place in the segment, in 16ths.
constexpr double peakFloorDb = -180.0;
constexpr double peakStepDb = 0.05;
constexpr int peakCodeCount = 4096;
constexpr int placeSteps = 16;
// A reading this close to a segment's peak (-1.9 dB) marks where the limiter's gain comes down:
// on clipped bursts the model of the limiter then meets the limited output's loudness within
// 0.05 LU up to 6 dB of pull (0.9 left it 0.16 LU high, 0.5 as far low).
constexpr float placeWindow = 0.8f;
// Local maxima of the magnitude within this fraction of a sub-block's largest sample (-3 dB) have
// the detector read the intervals either side of them.
constexpr float candidateWindow = 0.7f;

uint16_t encodePeak(double peak, double place) noexcept
{
    const auto where = static_cast<uint16_t>(std::clamp(static_cast<int>(place * placeSteps), 0, placeSteps - 1));
    if (!(peak > 0.0))
        return where;
    const double steps = std::round((20.0 * std::log10(peak) - peakFloorDb) / peakStepDb);
    const auto code = static_cast<uint16_t>(std::clamp(steps + 1.0, 1.0, static_cast<double>(peakCodeCount - 1)));
    return static_cast<uint16_t>(code * placeSteps + where);
}

double decodePeak(uint16_t word) noexcept
{
    static const std::array<double, peakCodeCount> table = [] {
        std::array<double, peakCodeCount> t{};
        for (int k = 1; k < peakCodeCount; ++k)
            t[static_cast<size_t>(k)] = std::pow(10.0, (peakFloorDb + (k - 1) * peakStepDb) / 20.0);
        return t;
    }();
    return table[word / placeSteps];
}

// The middle of the 16th of the segment that holds the peak.
double decodePlace(uint16_t word) noexcept
{
    return (word % placeSteps + 0.5) / placeSteps;
}

} // namespace

void ProgrammeRecord::prepare(const ProcessorFormat& format)
{
    detector_.prepare();
    channels_ = format.channels;
    subBlocksPer100ms_ = format.subBlocksPer100ms;
    subBlockFrames_ = format.sampleRateHz / 10 / format.subBlocksPer100ms;
    energyCodes_.assign(static_cast<size_t>(capacitySegments), 0);
    peakCodes_.assign(static_cast<size_t>(capacitySegments), 0);
    readings_.assign(static_cast<size_t>(subBlockFrames_), 0.0f);
    samples_.assign(static_cast<size_t>(channels_), std::vector<float>(static_cast<size_t>(historyFrames() + 2 * subBlockFrames_), 0.0f));
    decodePower(0);
    decodePeak(0);
    reset();
}

int ProgrammeRecord::historyFrames() const noexcept
{
    return detector_.reachBefore();
}

void ProgrammeRecord::reset() noexcept
{
    subBlocksPerSegment_ = 1;
    count_ = 0;
    overflowed_ = false;
    for (auto& channel : samples_)
        std::fill(channel.begin(), channel.end(), 0.0f);
    filled_ = 0;
    holding_ = false;
    heldEnergy_ = 0.0;
    gatheredEnergy_ = 0.0;
    gatheredPeak_ = 0.0;
    gatheredPlace_ = 0.0;
    gatheredSubBlocks_ = 0;
}

void ProgrammeRecord::append(const float* const* channels, int offset, int frames) noexcept
{
    const int at = historyFrames() + filled_;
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
        const auto keep = static_cast<size_t>(historyFrames() + subBlockFrames_);
        for (auto& channel : samples_)
            std::memmove(channel.data(), channel.data() + subBlockFrames_, sizeof(float) * keep);
    }
    holding_ = true;
    heldEnergy_ = weightedEnergy;
    filled_ = subBlockFrames_;
}

ProgrammeRecord::Peak ProgrammeRecord::peakOfHeldSubBlock() noexcept
{
    // Every interval's reading starts as its larger sample; the detector then reads the intervals
    // either side of every local maximum of the magnitude within candidateWindow of the
    // sub-block's largest sample, where the highest lobes of content below 0.45 of the rate lie
    // (clipped material: at the clipped runs). Lobes that top out between smaller samples (content
    // near the Nyquist frequency) are read low; that only makes the plan's model a little less
    // exact there, never the limiter. Reading every interval instead cost a third of the analysis
    // pass's speed on noise and more on tones, for 0.02 LU better plans.
    float loudest = 0.0f;
    std::fill(readings_.begin(), readings_.end(), 0.0f);
    for (const auto& channel : samples_) {
        const float* x = channel.data() + historyFrames();
        for (int i = 0; i < subBlockFrames_; ++i) {
            const float magnitude = std::max(std::abs(x[i]), std::abs(x[i + 1]));
            readings_[static_cast<size_t>(i)] = std::max(readings_[static_cast<size_t>(i)], magnitude);
            loudest = std::max(loudest, std::abs(x[i]));
        }
    }
    const float candidate = candidateWindow * loudest;
    for (const auto& channel : samples_) {
        const float* x = channel.data() + historyFrames();
        // Runs of intervals next to candidate samples, read together up to maxIntervals at a time.
        int runStart = -1, runEnd = -1;
        auto readRun = [&] {
            for (int first = runStart; first < runEnd; first += InterSamplePeakDetector::maxIntervals) {
                const int n = std::min(InterSamplePeakDetector::maxIntervals, runEnd - first);
                detector_.accumulate(x + first, n, readings_.data() + first);
            }
        };
        for (int i = 0; i < subBlockFrames_; ++i) {
            const float magnitude = std::abs(x[i]);
            if (!(magnitude >= candidate) || candidate == 0.0f || magnitude < std::abs(x[i - 1]) || magnitude < std::abs(x[i + 1]))
                continue;
            const int from = std::max(0, i - 1), to = std::min(subBlockFrames_, i + 1);
            if (runStart >= 0 && from <= runEnd) {
                runEnd = std::max(runEnd, to);
            } else {
                if (runStart >= 0)
                    readRun();
                runStart = from;
                runEnd = to;
            }
        }
        if (runStart >= 0)
            readRun();
    }
    float best = 0.0f;
    for (float r : readings_)
        best = std::max(best, r);
    // Where the limiter first pulls down to near its deepest in this sub-block: the first reading
    // within placeWindow of the highest. A burst of peaks pulls the gain down at its first one.
    Peak peak{best, 0};
    while (peak.frame + 1 < subBlockFrames_ && readings_[static_cast<size_t>(peak.frame)] < placeWindow * best)
        ++peak.frame;
    return peak;
}

void ProgrammeRecord::addToSegment(double energy, Peak peak) noexcept
{
    if (overflowed_)
        return;
    gatheredEnergy_ += energy;
    if (peak.value > gatheredPeak_) {
        gatheredPeak_ = peak.value;
        gatheredPlace_ = (gatheredSubBlocks_ * subBlockFrames_ + peak.frame + 0.5) / (subBlocksPerSegment_ * subBlockFrames_);
    }
    if (++gatheredSubBlocks_ < subBlocksPerSegment_)
        return;
    if (count_ == capacitySegments)
        mergeSegments();
    if (overflowed_)
        return;
    energyCodes_[static_cast<size_t>(count_)] = encodePower(gatheredEnergy_);
    peakCodes_[static_cast<size_t>(count_)] = encodePeak(gatheredPeak_, gatheredPlace_);
    ++count_;
    gatheredEnergy_ = 0.0;
    gatheredPeak_ = 0.0;
    gatheredPlace_ = 0.0;
    gatheredSubBlocks_ = 0;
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
        double energy = 0.0, peak = 0.0, place = 0.0;
        for (int i = 0; i < factor; ++i) {
            const auto from = static_cast<size_t>(j * factor + i);
            energy += decodePower(energyCodes_[from]);
            if (decodePeak(peakCodes_[from]) > peak) {
                peak = decodePeak(peakCodes_[from]);
                place = (i + decodePlace(peakCodes_[from])) / factor;
            }
        }
        energyCodes_[static_cast<size_t>(j)] = encodePower(energy);
        peakCodes_[static_cast<size_t>(j)] = encodePeak(peak, place);
    }
    count_ = merged;
    subBlocksPerSegment_ *= factor;
}

ProgrammeRecord::Segment ProgrammeRecord::segment(int64_t k) const noexcept
{
    const auto at = static_cast<size_t>(k);
    return {decodePower(energyCodes_[at]), decodePeak(peakCodes_[at]), decodePlace(peakCodes_[at]), subBlocksPerSegment_};
}

ProgrammeRecord::Segment ProgrammeRecord::tail() const noexcept
{
    Segment t{gatheredEnergy_, gatheredPeak_, gatheredPlace_, gatheredSubBlocks_};
    if (holding_ && !overflowed_) {
        // The held sub-block lacks its look-ahead: its largest sample times the detector's bound
        // stands for its peak (the plan limits it no less than the limiter will).
        float magnitude = 0.0f;
        for (const auto& channel : samples_)
            for (int i = 0; i < subBlockFrames_; ++i)
                magnitude = std::max(magnitude, std::abs(channel[static_cast<size_t>(historyFrames() + i)]));
        t.energy += heldEnergy_;
        const double bounded = magnitude * detector_.boundFactor();
        if (bounded > t.peak) {
            t.peak = bounded;
            t.place = (t.subBlocks + 0.5) / (t.subBlocks + 1);
        } else {
            t.place = t.place * t.subBlocks / (t.subBlocks + 1);
        }
        ++t.subBlocks;
    }
    return t;
}

double ProgrammeRecord::bytesPerHour() const noexcept
{
    const double segmentsPerHour = 3600.0 * 10.0 * subBlocksPer100ms_ / subBlocksPerSegment_;
    return segmentsPerHour * static_cast<double>(sizeof(uint16_t) * 2);
}

} // namespace bkloudness
