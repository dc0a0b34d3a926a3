// Programmes whose limited loudness stops growing within the correction's reach: pushed harder,
// the limiter flattens them further and gives little or no more loudness.
#pragma once

#include "Ebur128Reference.h"
#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace bktest {

// Raised-cosine ramps of `rampFrames` at both ends of frames [0, n).
inline double rampedEnvelope(int64_t i, int64_t n, int64_t rampFrames)
{
    if (i < rampFrames)
        return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(rampFrames));
    if (n - 1 - i < rampFrames)
        return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(n - 1 - i) / static_cast<double>(rampFrames));
    return 1.0;
}

// Speech-like, 3 s: voiced syllables 80-250 ms long (harmonics of 100-180 Hz falling 6 dB per
// octave up to 5 kHz, levels within 6 dB, 38 ms ramps) in groups of four with gaps of 30-150 ms and
// pauses of 300-600 ms, every other syllable opened by a plosive (a 12 ms noise burst decaying
// with 3 ms). At -19.72 LUFS it peaks near -3.2 dBTP; the plosives take the limiter, so the
// AC3 profile's limited loudness (ceiling -2 dBTP) creeps up to about -9.2 LUFS within 20 dB of
// make-up and the LinearPcm profile's (-1.1 dBTP) to about -3 LUFS.
inline Programme voicedSpeech(int rate)
{
    Programme p(rate, 2);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto ramp = static_cast<int64_t>(0.038 * rate);
    const auto plosive = static_cast<int64_t>(0.012 * rate);
    while (p.frames() < 3 * rate) {
        for (int syllable = 0; syllable < 4; ++syllable) {
            const double f0 = 100.0 + 80.0 * unit(random);
            const double level = dbToAmplitude(-6.0 * unit(random));
            const auto n = static_cast<int64_t>((0.08 + 0.17 * unit(random)) * rate);
            std::vector<double> phases(40);
            for (double& phase : phases)
                phase = 2.0 * std::numbers::pi * unit(random);
            std::vector<float> v(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) {
                double s = 0.0;
                for (int k = 1; k <= 40 && k * f0 < 5000.0; ++k)
                    s += std::sin(2.0 * std::numbers::pi * k * f0 * static_cast<double>(i) / rate + phases[static_cast<size_t>(k - 1)]) / k;
                v[static_cast<size_t>(i)] = static_cast<float>(0.2 * level * rampedEnvelope(i, n, ramp) * s);
            }
            if (syllable % 2 == 0) {
                std::normal_distribution<double> gauss(0.0, 1.0);
                for (int64_t i = 0; i < plosive && i < n; ++i)
                    v[static_cast<size_t>(i)] += static_cast<float>(0.24 * gauss(random) * std::exp(-static_cast<double>(i) / (0.003 * rate)));
            }
            for (auto& channel : p.channels())
                channel.insert(channel.end(), v.begin(), v.end());
            p.silence(0.03 + 0.12 * unit(random));
        }
        p.silence(0.3 + 0.3 * unit(random));
    }
    scaleToLoudness(p.channels(), rate, -19.72);
    return p;
}

// 21 kHz bursts, 3 s at 48 kHz: 24 ms bursts (5 ms ramps) every 270 ms, and one 12 ms burst
// 12.8 dB louder that sets the peak. At -18.96 LUFS it peaks near +0.2 dBTP; the AC3 profile's
// limited loudness creeps up to about -10 LUFS within 20 dB of make-up.
inline Programme highBursts(int rate)
{
    Programme p(rate, 2);
    const auto n = static_cast<int64_t>(3 * rate);
    for (auto& channel : p.channels())
        channel.assign(static_cast<size_t>(n), 0.0f);
    auto burst = [&](int64_t start, int64_t length, double amplitude) {
        const auto ramp = static_cast<int64_t>(0.005 * rate);
        for (int64_t i = 0; i < length; ++i) {
            const double t = static_cast<double>(start + i) / rate;
            const auto v = static_cast<float>(amplitude * rampedEnvelope(i, length, ramp) * std::sin(2.0 * std::numbers::pi * 21000.0 * t));
            for (auto& channel : p.channels())
                channel[static_cast<size_t>(start + i)] = v;
        }
    };
    const auto period = static_cast<int64_t>(0.27 * rate);
    for (int64_t start = period / 4; start + period / 10 < n; start += period)
        burst(start, static_cast<int64_t>(0.024 * rate), dbToAmplitude(-12.8));
    burst(n / 2 + period / 2, static_cast<int64_t>(0.012 * rate), 1.0);
    scaleToLoudness(p.channels(), rate, -18.96);
    return p;
}

// 20 s, mono: 5 s of a 997 Hz sine at 0 dBFS, then 5 s of white noise peaking at -16 dBFS, twice.
// At -3.2 LUFS the noise lies under the relative gate. Raised, the limiter holds the sine flat while
// the noise rises through the gate and pulls the integrated loudness down, then up again: the
// limited loudness is not monotone in the gain.
inline Programme sineThenNoise(int rate)
{
    Programme p(rate, 1);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const double noisePeak = dbToAmplitude(-16.0);
    for (int part = 0; part < 2; ++part) {
        p.sine(997.0, 5.0, 0.0);
        for (int64_t i = 0; i < 5 * static_cast<int64_t>(rate); ++i)
            p.channels()[0].push_back(static_cast<float>(noisePeak * uniform(random)));
    }
    return p;
}

// 24 s, stereo: 1 s bursts of a 500 Hz sine at 0 dBFS between 3 s passages of pink noise at
// -30 dBFS RMS. At the source the quiet passages lie under the relative gate; raised, the limiter
// holds the bursts while the passages cross the gate: another limited loudness that is not
// monotone in the gain.
inline Programme burstsBetweenQuietPassages(int rate)
{
    Programme p(rate, 2);
    for (uint32_t k = 0; k < 6; ++k)
        p.sine(500.0, 1.0, 0.0).pinkNoise(3.0, -30.0, 60 + k);
    return p;
}

// 20 s, mono: a 1 kHz tone at -76 LUFS (a full-scale sine reads -3.01 LUFS), under the absolute
// gate, with one full-scale sample each second (at frame 960 of it): only the blocks that hold a
// click pass the gates.
inline Programme clicksOverAQuietTone(int rate)
{
    Programme p(rate, 1);
    p.sine(1000.0, 20.0, -76.0 + 3.01);
    for (int64_t second = 0; second < 20; ++second)
        p.channels()[0][static_cast<size_t>(second * rate + 960)] = 1.0f;
    return p;
}

} // namespace bktest
