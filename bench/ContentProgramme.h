/*
 * Builds one test signal per Content value, first as planar per-channel vectors, then as an
 * interleaved copy made frame by frame. Pink noise comes from PinkNoiseProgramme, and both clipped
 * contents start from it and alter it. The tones are computed directly. The random sources are
 * seeded, so each content repeats from run to run.
 */
#pragma once

// The content table of the loudness benchmarks: programmes whose true-peak
// measurement costs differently (a steady tone makes every lobe a peak
// candidate, clipping fills the band up to the Nyquist frequency), planar and
// interleaved like PinkNoiseProgramme.

#include "PinkNoiseProgramme.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <string>
#include <vector>

enum class Content { PinkNoise, Tone1k, Tone15k, Tone21k, ClippedMaster, ClippedBursts };

inline const char* contentName(Content content)
{
    switch (content) {
    case Content::PinkNoise: return "pink noise";
    case Content::Tone1k: return "1 kHz full scale";
    case Content::Tone15k: return "15 kHz full scale";
    case Content::Tone21k: return "21 kHz full scale";
    case Content::ClippedMaster: return "clipped master";
    case Content::ClippedBursts: return "clipped bursts";
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return "";
}

struct ContentProgramme
{
    std::vector<std::vector<float>> planar;
    std::vector<float> interleaved;

    ContentProgramme(Content content, int rate, int channels, int seconds)
    {
        // At 48000 Hz for 20 s this is 960000 frames per channel. The product is taken in size_t,
        // so it does not overflow int.
        const std::size_t frames = static_cast<std::size_t>(rate) * static_cast<std::size_t>(seconds);
        if (content == Content::PinkNoise) {
            planar = PinkNoiseProgramme(rate, channels, seconds).planar;
        } else if (content == Content::ClippedMaster) {
            // Pink noise, low sines and decaying kicks every 500 ms, driven 6 dB into clipping
            // at full scale.
            planar = PinkNoiseProgramme(rate, channels, seconds).planar;
            // This is about 1.995, a 6 dB amplitude gain applied before the clamp to ±1.
            const double drive = std::pow(10.0, 6.0 / 20.0);
            for (std::size_t c = 0; c < planar.size(); ++c) {
                for (std::size_t i = 0; i < frames; ++i) {
                    const double t = static_cast<double>(i) / rate;
                    // The 55 Hz phase is offset by c radians, so the channels differ.
                    const double low = 0.15 * std::sin(2.0 * std::numbers::pi * 55.0 * t + static_cast<double>(c))
                                       + 0.1 * std::sin(2.0 * std::numbers::pi * 110.0 * t + 1.0);
                    const double sinceKick = std::fmod(t, 0.5);
                    // sinceKick restarts every 0.5 s. The envelope falls to e^-2 ≈ 0.135 of 0.4
                    // after 0.1 s. The pitch starts at 260 Hz and settles towards 60 Hz.
                    const double kick = 0.4 * std::exp(-sinceKick * 20.0)
                                        * std::sin(2.0 * std::numbers::pi * (60.0 * sinceKick + 200.0 * sinceKick * std::exp(-sinceKick * 30.0)));
                    const double driven = (planar[c][i] + low + kick) * drive;
                    planar[c][i] = static_cast<float>(std::clamp(driven, -1.0, 1.0));
                }
            }
        } else if (content == Content::ClippedBursts) {
            // A quiet bed (pink noise at -40 dBFS RMS) with bursts of white noise driven 10 dB
            // into clipping at full scale, 2 to 10 ms long, every 200 ms.
            planar = PinkNoiseProgramme(rate, channels, seconds).planar;
            // The ratio 0.01 / 0.1 = 0.1 cuts the pink noise by 20 dB.
            const double bed = std::pow(10.0, -40.0 / 20.0) / std::pow(10.0, -20.0 / 20.0);
            std::mt19937 random(7);
            std::normal_distribution<double> gauss(0.0, 1.0);
            for (auto& channel : planar)
                for (float& v : channel)
                    v = static_cast<float>(v * bed);
            // Cycled with next % 5, so the lengths repeat 2, 6, 4, 10, 8 ms.
            const double lengthsMs[] = {2.0, 6.0, 4.0, 10.0, 8.0};
            int next = 0;
            // The first burst starts at rate/10 (4800 frames), and each later one is rate/5 (9600)
            // further on. The rate/90 (533 frames) of room must fit before the end. That exceeds
            // the longest burst of 480 frames, so start + i stays in range.
            for (std::size_t start = static_cast<std::size_t>(rate) / 10; start + static_cast<std::size_t>(rate) / 90 < frames;
                 start += static_cast<std::size_t>(rate) / 5) {
                const auto n = static_cast<std::size_t>(lengthsMs[next++ % 5] * 1e-3 * rate);
                for (auto& channel : planar)
                    for (std::size_t i = 0; i < n; ++i)
                        channel[start + i] = static_cast<float>(std::clamp(3.16 * gauss(random), -1.0, 1.0));
            }
        } else {
            // Only the three tones reach this branch.
            const double hz = content == Content::Tone1k ? 1000.0 : content == Content::Tone15k ? 15000.0 : 21000.0;
            planar.assign(static_cast<std::size_t>(channels), std::vector<float>(frames));
            for (std::size_t c = 0; c < planar.size(); ++c)
                for (std::size_t i = 0; i < frames; ++i)
                    planar[c][i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate + 0.3 * static_cast<double>(c)));
        }
        // The index is i × channels + c; for stereo, frame 3 of the right channel lands at 7.
        interleaved.resize(frames * planar.size());
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < planar.size(); ++c)
                interleaved[i * planar.size() + c] = planar[c][i];
    }
};
