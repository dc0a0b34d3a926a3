// Time constants and margin of the two "TP Limiter Profile" settings.
#pragma once

#include "BKLoudnessProc.h"

namespace bkloudness {

struct LimiterProfile {
    double marginDb;    // ceiling = threshold - marginDb
    double holdMs;      // the gain stays down this long after the last peak that needed it
    double releaseMs;   // time constant of the gain's return towards unity
};

// LinearPcm: 0.1 dB covers how far the output's reconstruction can rise above the detector's
//   estimate on content below 0.45 of the rate, through the detector's tolerance and the gain's
//   movement around a peak (measured at most 0.08 dB, on noise band-limited to 0.44 of the rate
//   driven 20 dB into the limiter); content closer to the Nyquist frequency adds the programme's
//   margin (programmeMarginDb in CorrectionPlan.h). 50 ms release without hold follows the
//   programme closely.
// Ac3Protect: 1.0 dB headroom for the overshoot of a lossy decoder (EBU R 128 s1 and Tech 3343
//   allow for about 1 dB with common bit rates); a 10 ms hold and 200 ms release keep the gain from
//   moving within a codec frame (AC-3: 1536 samples, 32 ms at 48 kHz).
inline LimiterProfile limiterProfile(LoudnessLimiterProfile profile) noexcept
{
    if (profile == LoudnessLimiterProfile::Ac3Protect)
        return {1.0, 10.0, 200.0};
    return {0.1, 0.0, 50.0};
}

} // namespace bkloudness
