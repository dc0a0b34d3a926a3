// Stem formats: the channel layouts a component takes and gives.
#pragma once

#include <cstdint>

namespace mivoaax {

// A stem format keeps its channel count in the low 16 bits; the high 16 bits tell layouts of the
// same count apart.
using StemFormat = std::int32_t;

inline constexpr StemFormat AAX_eStemFormat_Mono = 0x00001;   // 1 channel
inline constexpr StemFormat AAX_eStemFormat_Stereo = 0x10002; // 2 channels: L R
inline constexpr StemFormat AAX_eStemFormat_5_1 = 0x60006;    // 6 channels: L C R Ls Rs LFE

// The number of channels of a stem format (its low 16 bits).
constexpr std::int32_t stemChannelCount(StemFormat format) noexcept
{
    return format & 0xFFFF;
}

} // namespace mivoaax
