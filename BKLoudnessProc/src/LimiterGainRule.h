// How fast the limiter's gain returns after a peak: one rule for TruePeakLimiter and for
// LimiterModel, so that the model keeps foreseeing the limiter.
#pragma once

#include <algorithm>

namespace bkloudness {

// The gain from which limiting counts as deep (12 dB). Down to it the gain releases linearly
// towards unity, as it always did; below it the release rises by at most deepReleaseSlope times
// the release coefficient per frame, relative to the gain: the slope in dB that the linear release
// has at deepLimitingGain. A linear release rises by (1 - g) * coefficient, (1 - g) / g * coefficient
// relative to g: at 40 dB of limiting 33 times as fast in dB as at 12 dB, so between the peaks of a
// programme driven that deep the gain swept several dB within the reconstruction's reach, and the
// output rose further over the ceiling the deeper it went (a tone alternating with full-band noise
// and 21 kHz bursts in pink noise by 0.2 dB more from 20 to 40 dB of drive). Capped, a passage
// limited deeper than 12 dB is limited alike at any depth, only lower.
inline constexpr double deepLimitingGain = 0.25;
inline constexpr double deepReleaseSlope = (1.0 - deepLimitingGain) / deepLimitingGain;

// The gain one frame of release gives after `held` (< 1), with the profile's release coefficient.
inline double releasedGain(double held, double releaseCoefficient) noexcept
{
    return std::min(held + (1.0 - held) * releaseCoefficient, held * (1.0 + deepReleaseSlope * releaseCoefficient));
}

} // namespace bkloudness
