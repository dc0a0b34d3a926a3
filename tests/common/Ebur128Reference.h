// libebur128 as an independent reader of loudness, loudness range and true peak.
#pragma once

#include "TestSignals.h"

#include <ebur128.h>

#include <algorithm>
#include <vector>

namespace bktest {

// maxMomentaryLufs keeps its -1e9 start when no momentary reading was taken, as for a signal
// shorter than 400 ms.
struct Ebur128Reading {
    double integratedLufs = 0.0;
    double rangeLu = 0.0;
    double truePeakDbtp = 0.0;        // highest over the channels
    double maxMomentaryLufs = -1e9;   // over 100 ms steps
};

// Channels in the processor's order; six channels are L R C LFE Ls Rs.
inline Ebur128Reading readWithEbur128(const Channels& channels, int rate)
{
    const auto count = static_cast<unsigned>(channels.size());
    ebur128_state* state = ebur128_init(count, static_cast<unsigned long>(rate),
                                        EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_M);
    // Only six channels get an explicit layout, with the LFE left out of the loudness; other
    // counts keep libebur128's default channel assignment.
    if (count == 6) {
        const int map[6] = {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND};
        for (unsigned c = 0; c < 6; ++c)
            ebur128_set_channel(state, c, map[c]);
    }
    Ebur128Reading reading;
    const size_t frames = channels[0].size();
    // Frames go in blocks of a tenth of a second (4800 at 48000 Hz), so momentary loudness is
    // sampled every 100 ms.
    const size_t step = static_cast<size_t>(rate) / 10;
    std::vector<float> interleaved(step * count);
    for (size_t done = 0; done < frames; done += step) {
        // The last block may be shorter: 10000 frames at 48000 Hz give two blocks of 4800 and one
        // of 400.
        const size_t n = std::min(step, frames - done);
        for (size_t i = 0; i < n; ++i)
            for (unsigned c = 0; c < count; ++c)
                interleaved[i * count + c] = channels[c][done + i];
        ebur128_add_frames_float(state, interleaved.data(), n);
        double momentary = 0.0;
        // Momentary loudness spans 400 ms, so it is read only once at least 0.4 s of frames has
        // been added.
        if (done + n >= static_cast<size_t>(rate) * 4 / 10 && ebur128_loudness_momentary(state, &momentary) == EBUR128_SUCCESS)
            reading.maxMomentaryLufs = std::max(reading.maxMomentaryLufs, momentary);
    }
    ebur128_loudness_global(state, &reading.integratedLufs);
    ebur128_loudness_range(state, &reading.rangeLu);
    double peak = 0.0;
    // Each channel's linear true peak is compared, and only the highest is turned into dBTP.
    for (unsigned c = 0; c < count; ++c) {
        double channelPeak = 0.0;
        ebur128_true_peak(state, c, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    reading.truePeakDbtp = amplitudeToDb(peak);
    ebur128_destroy(&state);
    return reading;
}

// Scales every channel so that libebur128 reads the wanted integrated loudness.
inline void scaleToLoudness(Channels& channels, int rate, double wantedLufs)
{
    // A gain of g dB moves integrated loudness by g LU, so a reading of -30 with -23 wanted gives
    // +7 dB.
    const double gain = dbToAmplitude(wantedLufs - readWithEbur128(channels, rate).integratedLufs);
    for (auto& channel : channels)
        for (float& v : channel)
            v = static_cast<float>(v * gain);
}

} // namespace bktest
