/*
 * Turns floats from the plug-in into editor readouts. Each function rejects or bounds NaN,
 * infinities and out-of-range values before any conversion to a whole number, then formats through
 * a fixed table, snprintf or a name lookup.
 */
#include "StatusReadouts.h"

#include "WholeNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// The Target slider's 41 positions: -32 to -12 LUFS in steps of 0.5.
constexpr double kTargetStepsPerRange = 40.0;
constexpr double kTargetStepLufs = 0.5;
constexpr double kTargetMinimumLufs = -32.0;

constexpr std::array<const char*, 9> kLengthClassTexts = {
    "1 min", "4 min", "12 min", "30 min", "1 hour", "2 hours", "4 hours", "12 hours", "24 hours",
};

// The factory presets whose names do not fit the label: "EBU R128 Normal" and
// "EBU R128 Short Form Cnt".
constexpr int kEbuNormalPreset = 3;
constexpr int kEbuShortPreset = 4;
} // namespace

float radarTargetFromNormalised(float normalised) noexcept
{
    // For v = 1, 40 + 0.5 = 40.5 truncates to 40 steps, and 40 x 0.5 - 32 = -12. For v = 0.26,
    // 10.4 + 0.5 = 10.9 truncates to 10, giving -27.
    const long steps = truncateToWhole(static_cast<double>(normalised) * kTargetStepsPerRange + 0.5);
    return static_cast<float>(static_cast<double>(steps) * kTargetStepLufs + kTargetMinimumLufs);
}

const char* loudnessUnitText(float normalised) noexcept
{
    return normalised < 0.5f ? "LUFS" : "LKFS";
}

std::string programmeLengthText(float seconds)
{
    long whole = 0;
    if (!std::isnan(seconds) && seconds > 0.0f)
    {
        whole = std::min<long>(truncateToWhole(seconds), std::numeric_limits<std::int32_t>::max());
    }
    // For 3725 seconds: 3725 / 3600 = 1 hour, 3725 / 60 = 62 and 62 % 60 = 2 minutes, 3725 % 60 =
    // 5 seconds, giving "01:02:05".
    const long hours = whole / 3600;
    const long minutes = whole / 60 % 60;
    const long secs = whole % 60;
    // 596523 hours at most: far inside the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", hours, minutes, secs);
    return text;
}

std::string fullCircleText(float lengthClass)
{
    long lengthClassNumber = 0;
    // The range test fails for NaN and infinities, so only values from 1 up to just below 9 are
    // truncated, which keeps the index within 0 to 8. For example, 8.9 gives class 8.
    if (lengthClass >= 1.0f && lengthClass < static_cast<float>(kLengthClassTexts.size()))
    {
        lengthClassNumber = truncateToWhole(lengthClass);
    }
    return std::string("Full Circle: ") + kLengthClassTexts[static_cast<std::size_t>(lengthClassNumber)];
}

std::optional<std::int8_t> presetIndexFromStatus(float value) noexcept
{
    // The rounded value is only used once value is known not to be NaN. 127.4 gives 127, while
    // 127.5 rounds to 128 and gives no number.
    const long rounded = roundHalfAwayFromZero(value);
    if (std::isnan(value) || rounded < std::numeric_limits<std::int8_t>::min() ||
        rounded > std::numeric_limits<std::int8_t>::max())
    {
        return std::nullopt;
    }
    return static_cast<std::int8_t>(rounded);
}

std::string presetLabelText(const FactoryPresetMap& factoryPresets, std::optional<std::int8_t> index, bool modified)
{
    // Modified is tested first, so an edited preset shows "-" even under the EBU indices.
    if (modified)
    {
        return "-";
    }
    if (!index)
    {
        return {};
    }
    if (*index == kEbuNormalPreset)
    {
        return "EBU R128 Nrml";
    }
    if (*index == kEbuShortPreset)
    {
        return "EBU R128 Shrt";
    }
    const auto preset = factoryPresets.find(*index);
    // A missing entry or a null preset pointer gives an empty label.
    return preset != factoryPresets.end() && preset->second != nullptr ? preset->second->name : std::string();
}
