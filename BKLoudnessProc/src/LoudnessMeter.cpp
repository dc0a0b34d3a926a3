#include "LoudnessMeter.h"

#include "LoudnessUnits.h"

#include <algorithm>

namespace bkloudness {

namespace {

// BS.1770-4 gating blocks and EBU Tech 3341 windows, in units of 100 ms.
constexpr int momentaryWindow100ms = 4;
constexpr int shortTermWindow100ms = 30;

} // namespace

void LoudnessMeter::prepare(const ProcessorFormat& format)
{
    format_ = format;
    filters_.assign(static_cast<size_t>(format.channels), KWeightingFilter{});
    for (KWeightingFilter& filter : filters_)
        filter.prepare(format.sampleRateHz);
    weightedCount_ = 0;
    for (int c = 0; c < format.channels; ++c) {
        // A channel that does not count towards loudness (LFE) needs no filtering.
        if (format.weights[c] != 0.0)
            weighted_[weightedCount_++] = c;
    }
    peaks_.assign(static_cast<size_t>(format.channels), TruePeakMeter{});
    for (TruePeakMeter& meter : peaks_)
        meter.prepare(format.maxFrames, format.sampleRateHz);
    momentary_.prepare(momentaryWindow100ms * format.subBlocksPer100ms);
    shortTerm_.prepare(shortTermWindow100ms * format.subBlocksPer100ms);
    integrated_.prepare();
    range_.prepare();
    subBlockFrames_ = format.sampleRateHz / 10 / format.subBlocksPer100ms;
    momentaryNormaliser_ = 1.0 / (static_cast<double>(subBlockFrames_) * momentary_.length());
    shortTermNormaliser_ = 1.0 / (static_cast<double>(subBlockFrames_) * shortTerm_.length());
    reset();
}

void LoudnessMeter::reset() noexcept
{
    for (KWeightingFilter& filter : filters_)
        filter.reset();
    for (TruePeakMeter& meter : peaks_)
        meter.reset();
    momentary_.reset();
    shortTerm_.reset();
    integrated_.reset();
    range_.reset();
    subBlockFill_ = 0;
    std::fill(std::begin(subBlockEnergy_), std::end(subBlockEnergy_), 0.0);
    subBlocks_ = 0;
    frames_ = 0;
    maxMomentaryPower_ = 0.0;
    maxShortTermPower_ = 0.0;
}

void LoudnessMeter::process(const float* const* channels, int frames) noexcept
{
    for (int offset = 0; offset < frames;) {
        const int n = std::min(frames - offset, subBlockFrames_ - subBlockFill_);
        // All the weighted channels in one pass: the recursions wait on every sample's result,
        // and channels side by side fill the time they wait.
        KWeightingFilter* filters[maxChannels];
        const float* inputs[maxChannels];
        for (int k = 0; k < weightedCount_; ++k) {
            filters[k] = &filters_[static_cast<size_t>(weighted_[k])];
            inputs[k] = channels[weighted_[k]] + offset;
        }
        double sums[maxChannels];
        KWeightingFilter::processSumsOfSquares(filters, inputs, weightedCount_, n, sums);
        for (int k = 0; k < weightedCount_; ++k)
            subBlockEnergy_[weighted_[k]] += sums[k];
        if (record_ != nullptr)
            record_->append(channels, offset, n);
        offset += n;
        subBlockFill_ += n;
        if (subBlockFill_ == subBlockFrames_)
            completeSubBlock();
    }
    for (int c = 0; c < format_.channels; ++c)
        peaks_[c].process(channels[c], frames);
    frames_ += frames;
}

void LoudnessMeter::completeSubBlock() noexcept
{
    double energy = 0.0;
    for (int c = 0; c < format_.channels; ++c) {
        energy += format_.weights[c] * subBlockEnergy_[c];
        subBlockEnergy_[c] = 0.0;
    }
    subBlockFill_ = 0;
    if (record_ != nullptr)
        record_->completeSubBlock(energy);
    momentary_.push(energy);
    shortTerm_.push(energy);
    ++subBlocks_;
    const double momentaryPower = momentary_.sum() * momentaryNormaliser_;
    const double shortTermPower = shortTerm_.sum() * shortTermNormaliser_;
    maxMomentaryPower_ = std::max(maxMomentaryPower_, momentaryPower);
    maxShortTermPower_ = std::max(maxShortTermPower_, shortTermPower);
    if (subBlocks_ % format_.subBlocksPer100ms == 0) {
        if (subBlocks_ >= momentary_.length())
            integrated_.addBlock(momentaryPower);
        if (subBlocks_ >= shortTerm_.length())
            range_.addShortTerm(shortTermPower);
    }
}

double LoudnessMeter::momentaryLufs() const noexcept
{
    return powerToLufs(momentary_.sum() * momentaryNormaliser_);
}

double LoudnessMeter::shortTermLufs() const noexcept
{
    return powerToLufs(shortTerm_.sum() * shortTermNormaliser_);
}

LoudnessMeasurement LoudnessMeter::measure() const noexcept
{
    LoudnessMeasurement m;
    m.channels = format_.channels;
    m.frames = frames_;
    m.integrated = integrated_.result();
    m.blocks = &integrated_;
    m.range = range_.result();
    m.maxMomentaryLufs = powerToLufs(maxMomentaryPower_);
    m.maxShortTermLufs = powerToLufs(maxShortTermPower_);
    for (int c = 0; c < format_.channels; ++c) {
        m.truePeak[c] = peaks_[c].truePeak();
        m.samplePeak[c] = peaks_[c].samplePeak();
        m.detectorShortfall[c] = peaks_[c].detectorShortfall();
        m.nearNyquistLevel[c] = peaks_[c].nearNyquistLevel();
        NearNyquistShares::addCumulative(m.nearNyquistShares, peaks_[c].nearNyquistShares());
    }
    return m;
}

double nearNyquistShareFrom(const LoudnessMeasurement& measurement, double loudestDbfs) noexcept
{
    // No passage is louder than the loudest level.
    if (!(loudestDbfs <= NearNyquistShares::loudestLevelDbfs))
        return 0.0;
    return measurement.nearNyquistShares[static_cast<size_t>(NearNyquistShares::levelOfDbfs(loudestDbfs))];
}

} // namespace bkloudness
