// Conversions between mean-square power of the K-weighted, channel-weighted signal and loudness.
#pragma once

#include <cmath>
#include <limits>

namespace bkloudness {

// BS.1770-4 loudness: L = -0.691 + 10 log10(sum over channels of G_i * mean square of channel i).
// The -0.691 dB makes a 1 kHz sine read its RMS level, compensating the K-filter's gain at 1 kHz.
inline constexpr double loudnessOffsetDb = -0.691;

// The absolute gate of BS.1770-4 and EBU Tech 3342.
inline constexpr double absoluteGateLufs = -70.0;

inline double powerToLufs(double power) noexcept
{
    return power > 0.0 ? loudnessOffsetDb + 10.0 * std::log10(power)
                       : -std::numeric_limits<double>::infinity();
}

inline double lufsToPower(double lufs) noexcept
{
    return std::pow(10.0, (lufs - loudnessOffsetDb) / 10.0);
}

inline double amplitudeToDb(double amplitude) noexcept
{
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

inline double dbToAmplitude(double db) noexcept
{
    return std::pow(10.0, db / 20.0);
}

} // namespace bkloudness
