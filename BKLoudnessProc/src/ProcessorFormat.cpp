#include "ProcessorFormat.h"

#include <cmath>

namespace bkloudness {

namespace {

constexpr int lowestRateHz = 8000;
constexpr int highestRateHz = 384000;
// Sub-block counts per 100 ms, finest first; at least 10 so that windows advance every 10 ms or finer.
constexpr int subBlockChoices[] = {30, 24, 20, 16, 15, 12, 10};
// BS.1770-4 Table 3: L, R, C weight 1, LFE excluded, surround channels 1.41 (+1.5 dB).
constexpr double surroundWeight = 1.41;
constexpr int minimumLatencyFrames = 26;
constexpr double latencySeconds = 0.65e-3;

// Settings ranges (see BKLoudnessProc.h).
constexpr double lowestTargetLufs = -60.0, highestTargetLufs = 0.0;
constexpr double lowestThresholdDbtp = -30.0, highestThresholdDbtp = 3.0;
constexpr double lowestShortTermMaxLufs = -60.0;
constexpr double unboundedGainDb = 100.0;

} // namespace

int processingLatencyFrames(int sampleRateHz) noexcept
{
    switch (sampleRateHz) {
    case 44100: return 29;
    case 48000: return 31;
    case 96000: return 61;
    default: break;
    }
    const auto frames = static_cast<int>(std::ceil(sampleRateHz * latencySeconds));
    return frames < minimumLatencyFrames ? minimumLatencyFrames : frames;
}

std::optional<ProcessorFormat> makeProcessorFormat(const LoudnessProcFormat& format) noexcept
{
    const double rate = format.sampleRate;
    if (!std::isfinite(rate) || rate != std::floor(rate) || rate < lowestRateHz || rate > highestRateHz)
        return std::nullopt;
    ProcessorFormat result;
    result.sampleRateHz = static_cast<int>(rate);
    if (result.sampleRateHz % 10 != 0)
        return std::nullopt;
    const int framesPer100ms = result.sampleRateHz / 10;
    for (int choice : subBlockChoices) {
        if (framesPer100ms % choice == 0) {
            result.subBlocksPer100ms = choice;
            break;
        }
    }
    if (result.subBlocksPer100ms == 0)
        return std::nullopt;
    switch (format.channelMode) {
    case 1:
        result.channels = 1;
        result.weights[0] = 1.0;
        break;
    case 2:
        result.channels = 2;
        result.weights[0] = result.weights[1] = 1.0;
        break;
    case 6: {
        result.channels = 6;
        const double weights[maxChannels] = {1.0, 1.0, 1.0, 0.0, surroundWeight, surroundWeight};
        for (int c = 0; c < maxChannels; ++c)
            result.weights[c] = weights[c];
        break;
    }
    default:
        return std::nullopt;
    }
    result.maxFrames = result.sampleRateHz;
    result.latencyFrames = processingLatencyFrames(result.sampleRateHz);
    return result;
}

std::optional<CorrectionSettings> makeCorrectionSettings(const LoudnessProcSettings& settings) noexcept
{
    const double target = settings.targetLoudnessLufs;
    const double threshold = settings.truePeakThresholdDbtp;
    const double shortTermMax = settings.shortTermMaxLufs;
    const double boost = settings.maxBoostDb;
    const double reduction = settings.maxReductionDb;
    if (!std::isfinite(target) || !std::isfinite(threshold) || !std::isfinite(shortTermMax) || !std::isfinite(boost)
        || !std::isfinite(reduction))
        return std::nullopt;
    if (target < lowestTargetLufs || target > highestTargetLufs || threshold < lowestThresholdDbtp
        || threshold > highestThresholdDbtp || boost < 0.0 || reduction > 0.0)
        return std::nullopt;
    if (settings.limiterProfile != static_cast<int32_t>(LoudnessLimiterProfile::LinearPcm)
        && settings.limiterProfile != static_cast<int32_t>(LoudnessLimiterProfile::Ac3Protect))
        return std::nullopt;
    CorrectionSettings result;
    result.targetLufs = target;
    result.thresholdDbtp = threshold;
    result.profile = static_cast<LoudnessLimiterProfile>(settings.limiterProfile);
    if (shortTermMax < 0.0) {
        if (shortTermMax < lowestShortTermMaxLufs)
            return std::nullopt;
        result.shortTermMaxLufs = shortTermMax;
    }
    if (boost < unboundedGainDb)
        result.maxBoostDb = boost;
    if (reduction > -unboundedGainDb)
        result.maxReductionDb = reduction;
    return result;
}

} // namespace bkloudness
