// Programmes whose limited loudness keeps climbing far beyond 30 dB of drive into the limiter:
// quiet material under a few full-scale clicks. The clicks set the true peak, so the limiter acts
// from a low gain on; the material carries the loudness and reaches the ceiling itself only some
// 40 dB further up, so every dB of drive up to there still adds about 1 LU.
#pragma once

#include "DialogueProgrammes.h"
#include "Ebur128Reference.h"
#include "TestSignals.h"

#include <cstdint>

namespace bktest {

// One full-scale sample in every channel at frame 960 of every `everySeconds` seconds (where a
// 1 kHz tone at 48 kHz crosses zero).
inline void addFullScaleClicks(Programme& p, int everySeconds)
{
    const auto every = static_cast<int64_t>(everySeconds) * p.rate();
    for (int64_t at = 960; at < p.frames(); at += every)
        for (auto& channel : p.channels())
            channel[static_cast<size_t>(at)] = 1.0f;
}

// 10 s, stereo: a 1 kHz tone, each channel's sine at the level a mono programme of -50 LUFS has
// (the pair reads -47 LUFS; a sine's mean square is half its squared peak), with one full-scale
// sample each second: -39.8 LUFS, 0 dBTP. -18 LUFS at a -2 dBTP threshold takes 28.7 dB of gain,
// 30.8 dB of drive (LinearPcm); the tone itself reaches the ceiling some 44 dB up.
inline Programme clicksOverQuietTone(int rate)
{
    Programme p(rate, 2);
    p.sine(1000.0, 10.0, -50.0 + 0.691 + 3.0103);
    addFullScaleClicks(p, 1);
    return p;
}

// twoVoiceDialogue (12 s, stereo) at -46 LUFS with one full-scale sample every 2 s: -41.2 LUFS,
// 0 dBTP. -18 LUFS at a -2 dBTP threshold takes 28.2 dB of gain, 30.3 dB of drive (LinearPcm).
inline Programme clicksOverQuietDialogue(int rate)
{
    Programme p = twoVoiceDialogue(rate);
    scaleToLoudness(p.channels(), rate, -46.0);
    addFullScaleClicks(p, 2);
    return p;
}

} // namespace bktest
