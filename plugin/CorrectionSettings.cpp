#include "CorrectionSettings.h"

#include "CSRVDSPAlgInterface.h"
#include "ProductParameters.h"
#include "WholeNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The normalised value of parameter as a float in 0..1; NaN and a missing descriptor give 0.
float normalisedOf(const CSRVDSPAlgInterface& object, ProductParameter parameter) noexcept
{
    const ParamDescriptor* descriptor = object.GetDescriptor(parameterId(parameter));
    if (descriptor == nullptr)
    {
        return 0.0f;
    }
    const auto n = static_cast<float>(descriptor->normalisedValue);
    if (std::isnan(n))
    {
        return 0.0f;
    }
    return std::clamp(n, 0.0f, 1.0f);
}

// The plain list position of parameter, truncated to a 32-bit integer; 0 without a descriptor.
std::int32_t positionOf(const CSRVDSPAlgInterface& object, ProductParameter parameter) noexcept
{
    const ParamDescriptor* descriptor = object.GetDescriptor(parameterId(parameter));
    if (descriptor == nullptr)
    {
        return 0;
    }
    const long position = truncateToWhole(descriptor->GetPlainValue());
    return static_cast<std::int32_t>(std::clamp<long>(position, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

// Half-step parameters round to the nearest step: truncate(n x steps + 0.5) x 0.5 + bottom.
float halfStepsInDouble(float n, double steps, double bottom) noexcept
{
    return static_cast<float>(std::trunc(static_cast<double>(n) * steps + 0.5) * 0.5 + bottom);
}

// Boost and reduction count 240 tenths of a dB over their 24 dB range and truncate.
constexpr float kTenthsPerRange = 240.0f;
constexpr float kDbPerTenth = 0.1f;
constexpr float kDisregardDb = 100.0f;
} // namespace

CorrectionSettings convertCorrectionSettings(const CSRVDSPAlgInterface& object) noexcept
{
    const float target = normalisedOf(object, ParamTarget);
    const float boost = normalisedOf(object, ParamMaxBoost);
    const float reduction = normalisedOf(object, ParamMaxReduction);
    const float sMax = normalisedOf(object, ParamSMax);
    const float threshold = normalisedOf(object, ParamTruePeakThreshold);

    CorrectionSettings settings{};
    // Target: -32 to -12 LUFS, 40 half-dB steps.
    settings.targetLufs = halfStepsInDouble(target, 40.0, -32.0);
    // SMax: -36 to -6 LUFS, 60 half-dB steps; its top means no short-term ceiling.
    settings.shortTermMaxLufs = sMax == 1.0f ? 0.0f : halfStepsInDouble(sMax, 60.0, -36.0);
    // A list's plain value is its whole position, so "exactly 1" is position 1.
    settings.ac3Protect = positionOf(object, ParamTruePeakProfile) == 1 ? 1 : 0;
    // Threshold: -12 to 0 dBTP, 24 half-dB steps, in single precision.
    settings.truePeakThresholdDbtp = std::trunc(threshold * 24.0f + 0.5f) * 0.5f - 12.0f;
    settings.maxBoostDb = boost == 1.0f ? kDisregardDb : std::trunc(boost * kTenthsPerRange) * kDbPerTenth;
    settings.maxReductionDb =
        reduction == 0.0f ? -kDisregardDb : std::trunc(reduction * kTenthsPerRange) * kDbPerTenth - 24.0f;
    settings.channelOrder = positionOf(object, ParamSurroundChannelOrder);
    return settings;
}

LoudnessProcSettings makeLoudnessProcSettings(const CorrectionSettings& settings) noexcept
{
    LoudnessProcSettings words{};
    words.targetLoudnessLufs = settings.targetLufs;
    words.fixedWord1 = -5.0f;
    words.truePeakThresholdDbtp = settings.truePeakThresholdDbtp;
    words.limiterProfile = settings.ac3Protect;
    words.fixedWord4 = 4;
    words.fixedWord5 = 2;
    words.fixedWord6 = -3.0f;
    words.unusedWord7 = 0;
    words.fixedWord8 = 18.0f;
    words.shortTermMaxLufs = settings.shortTermMaxLufs;
    words.maxBoostDb = settings.maxBoostDb;
    words.maxReductionDb = settings.maxReductionDb;
    words.shortTermMaxCopyLufs = settings.shortTermMaxLufs;
    return words;
}
