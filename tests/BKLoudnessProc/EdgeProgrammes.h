// Programmes whose limited loudness stops growing within the correction's reach: pushed harder,
// the limiter flattens them further and gives little or no more loudness.
#pragma once

#include "Ebur128Reference.h"
#include "TestSignals.h"

#include <algorithm>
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

// A compressed chiptune master, 10 s, stereo: a square-wave lead (25 % duty, notes of 125 ms from a
// pentatonic scale) and a square-wave bass (50 % duty, 500 ms notes), both naive (their edges ring
// between samples), with a noise hit on every beat, through a compressor (4:1 over -18 dBFS, 1 ms
// attack, 80 ms release) and normalised to a -0.3 dBFS sample peak: dense and loud, so the limiter
// flattens it at once and its limited loudness creeps up over many dB.
inline Programme compressedChiptune(int rate)
{
    Programme p(rate, 2);
    const auto n = static_cast<int64_t>(10 * rate);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double scale[] = {440.0, 493.9, 554.4, 659.3, 740.0, 880.0};
    const auto leadFrames = static_cast<int64_t>(0.125 * rate), bassFrames = static_cast<int64_t>(0.5 * rate);
    double leadHz = 440.0, bassHz = 110.0, leadPhase = 0.0, bassPhase = 0.0, envelope = 0.0;
    const double attack = 1.0 - std::exp(-1.0 / (0.001 * rate)), release = 1.0 - std::exp(-1.0 / (0.08 * rate));
    const double threshold = dbToAmplitude(-18.0);
    std::vector<double> mix(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        if (i % leadFrames == 0)
            leadHz = scale[static_cast<int>(6.0 * unit(random)) % 6];
        if (i % bassFrames == 0)
            bassHz = scale[static_cast<int>(6.0 * unit(random)) % 6] / 4.0;
        leadPhase = std::fmod(leadPhase + leadHz / rate, 1.0);
        bassPhase = std::fmod(bassPhase + bassHz / rate, 1.0);
        const double beat = static_cast<double>(i % bassFrames) / (0.03 * rate);
        double v = 0.3 * (leadPhase < 0.25 ? 1.0 : -1.0) + 0.35 * (bassPhase < 0.5 ? 1.0 : -1.0) + 0.3 * gauss(random) * std::exp(-beat);
        const double level = std::abs(v);
        envelope += (level > envelope ? attack : release) * (level - envelope);
        if (envelope > threshold)
            v *= std::pow(envelope / threshold, 1.0 / 4.0 - 1.0);
        mix[static_cast<size_t>(i)] = v;
    }
    double peak = 0.0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    for (auto& channel : p.channels())
        for (double v : mix)
            channel.push_back(static_cast<float>(v * dbToAmplitude(-0.3) / peak));
    return p;
}

} // namespace bktest
