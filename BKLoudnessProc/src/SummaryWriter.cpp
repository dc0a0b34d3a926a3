#include "SummaryWriter.h"

#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>

namespace bkloudness {

namespace {

float bounded(double value, float lowest = floorValue) noexcept
{
    if (std::isnan(value))
        return lowest;
    return static_cast<float>(std::clamp(value, static_cast<double>(lowest), static_cast<double>(ceilingValue)));
}

float decibels(double amplitude) noexcept
{
    return bounded(amplitudeToDb(amplitude));
}

} // namespace

uint32_t encodeWarnings(uint32_t reasons) noexcept
{
    return reasons == 0 ? 0u : (LoudnessWarningFlag | reasons);
}

LoudnessSummary emptySummary() noexcept
{
    LoudnessSummary s{};
    s.integratedLufs = floorValue;
    s.loudnessRangeLu = 0.0f;
    for (int c = 0; c < maxChannels; ++c) {
        s.truePeakDbtp[c] = floorValue;
        s.samplePeakDbfs[c] = floorValue;
    }
    s.maxMomentaryLufs = floorValue;
    s.maxShortTermLufs = floorValue;
    s.correctionGainDb = 0.0f;
    s.warningBits = 0;
    s.maxLimiterReductionDb = 0.0f;
    return s;
}

LoudnessSummary makeSummary(const LoudnessMeasurement& measurement, const PassFacts& facts) noexcept
{
    LoudnessSummary s = emptySummary();
    s.integratedLufs = bounded(measurement.integrated.lufs);
    s.loudnessRangeLu = bounded(measurement.range.rangeLu, 0.0f);
    for (int c = 0; c < measurement.channels; ++c) {
        s.truePeakDbtp[c] = decibels(measurement.truePeak[c]);
        s.samplePeakDbfs[c] = decibels(measurement.samplePeak[c]);
    }
    s.maxMomentaryLufs = bounded(measurement.maxMomentaryLufs);
    s.maxShortTermLufs = bounded(measurement.maxShortTermLufs);
    s.correctionGainDb = bounded(facts.gainDb);
    s.warningBits = encodeWarnings(facts.warningBits);
    s.maxLimiterReductionDb = std::min(0.0f, decibels(facts.lowestLimiterGain));
    return s;
}

LoudnessResults emptyResults(int32_t mode) noexcept
{
    LoudnessResults r{};
    r.integratedLufs = floorValue;
    r.loudnessRangeLu = 0.0f;
    r.rangeLowLufs = floorValue;
    r.rangeHighLufs = floorValue;
    r.maxMomentaryLufs = floorValue;
    r.maxShortTermLufs = floorValue;
    r.maxTruePeakDbtp = floorValue;
    r.relativeGateLufs = floorValue;
    r.maxSamplePeakDbfs = floorValue;
    r.mode = mode;
    return r;
}

LoudnessResults makeResults(const LoudnessMeasurement& measurement, const PassFacts& facts) noexcept
{
    LoudnessResults r = emptyResults(facts.mode);
    r.integratedLufs = bounded(measurement.integrated.lufs);
    r.loudnessRangeLu = bounded(measurement.range.rangeLu, 0.0f);
    r.rangeLowLufs = bounded(measurement.range.lowLufs);
    r.rangeHighLufs = bounded(measurement.range.highLufs);
    r.maxMomentaryLufs = bounded(measurement.maxMomentaryLufs);
    r.maxShortTermLufs = bounded(measurement.maxShortTermLufs);
    double truePeak = 0.0, samplePeak = 0.0;
    for (int c = 0; c < measurement.channels; ++c) {
        truePeak = std::max(truePeak, measurement.truePeak[c]);
        samplePeak = std::max(samplePeak, measurement.samplePeak[c]);
    }
    r.maxTruePeakDbtp = decibels(truePeak);
    r.maxSamplePeakDbfs = decibels(samplePeak);
    r.relativeGateLufs = bounded(measurement.integrated.relativeGateLufs);
    r.correctionGainDb = bounded(facts.gainDb);
    r.maxLimiterReductionDb = std::min(0.0f, decibels(facts.lowestLimiterGain));
    r.gatedBlockCount = static_cast<uint32_t>(std::min<uint64_t>(measurement.integrated.gatedBlocks, UINT32_MAX));
    r.blockCount = static_cast<uint32_t>(std::min<uint64_t>(measurement.integrated.blocks, UINT32_MAX));
    r.programmeSeconds = facts.sampleRateHz > 0.0 ? static_cast<float>(measurement.frames / facts.sampleRateHz) : 0.0f;
    r.warningBits = encodeWarnings(facts.warningBits);
    r.channelCount = measurement.channels;
    r.sampleRate = static_cast<float>(facts.sampleRateHz);
    return r;
}

} // namespace bkloudness
