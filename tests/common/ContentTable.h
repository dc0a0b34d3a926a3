// Stereo programmes of the correction tests, built from seeded noise and sines: material that
// makes the limiter work in different ways. Each lasts a few seconds, so that a table of rates,
// pulls and profiles stays cheap under the sanitizers.
#pragma once

#include "Ebur128Reference.h"
#include "TestSignals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace bktest {

struct Content {
    std::string name;
    std::function<Programme(int rate)> build;
};

// Adds `amplitude` times a sine of `hz` to every channel of the whole programme.
inline void addSine(Programme& p, double hz, double amplitude, double phase = 0.0)
{
    for (auto& channel : p.channels())
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] += static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / p.rate() + phase));
}

// Speech-like noise: syllables of pink noise 80-250 ms long under a raised-cosine envelope,
// separated by gaps of 30-150 ms and, every few syllables, pauses of 300-600 ms; under it all a
// tonal bed of three low sines 30 dB down.
inline Programme speechWithBed(int rate)
{
    Programme p(rate, 2);
    std::mt19937 random(58);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    uint32_t seed = 100;
    while (p.frames() < 4 * rate) {
        for (int syllable = 0; syllable < 4; ++syllable) {
            const int64_t start = p.frames();
            p.pinkNoise(0.08 + 0.17 * unit(random), -14.0 - 8.0 * unit(random), seed++);
            const int64_t n = p.frames() - start;
            for (auto& channel : p.channels())
                for (int64_t i = 0; i < n; ++i)
                    channel[static_cast<size_t>(start + i)] *= static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
            p.silence(0.03 + 0.12 * unit(random));
        }
        p.silence(0.3 + 0.3 * unit(random));
    }
    addSine(p, 110.0, 0.03);
    addSine(p, 165.0, 0.02, 1.0);
    addSine(p, 220.0, 0.015, 2.0);
    return p;
}

inline Programme pinkNoise(int rate)
{
    Programme p(rate, 2);
    p.pinkNoise(3.0, -20.0, 17);
    return p;
}

// The low end of a master at time t (seconds): sines at 55 and 110 Hz, and a decaying kick, its
// pitch falling, every kickPeriod seconds.
struct LowEnd {
    double low;
    double kick;
};

inline LowEnd lowEndAt(double t, double kickPeriod)
{
    const double low = 0.15 * std::sin(2.0 * std::numbers::pi * 55.0 * t) + 0.1 * std::sin(2.0 * std::numbers::pi * 110.0 * t + 1.0);
    const double sinceKick = std::fmod(t, kickPeriod);
    const double kick = 0.4 * std::exp(-sinceKick * 20.0)
                        * std::sin(2.0 * std::numbers::pi * (60.0 * sinceKick + 200.0 * sinceKick * std::exp(-sinceKick * 30.0)));
    return {low, kick};
}

// Pink noise, low sines and decaying kicks, driven 12 dB into clipping at full scale.
inline Programme clippedMaster(int rate)
{
    Programme p(rate, 2);
    p.pinkNoise(3.0, -20.0, 21);
    for (auto& x : p.channels()) {
        for (size_t i = 0; i < x.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const LowEnd e = lowEndAt(t, 0.125);
            x[i] = static_cast<float>(std::clamp((x[i] + e.low + e.kick) * dbToAmplitude(12.0), -1.0, 1.0));
        }
    }
    return p;
}

// A saturated master, 6 s: pink noise, low sines and decaying kicks every 500 ms through a soft
// saturator 8.5 dB into it, then raised 0.5 dB: -6.33 LUFS, +0.30 dBTP. At 0 dB of gain the
// limiter (-1 dBTP threshold) takes 0.9 LU (LinearPcm) to 2 LU (Ac3Protect) off it.
inline Programme saturatedMaster(int rate)
{
    Programme p(rate, 2);
    p.pinkNoise(6.0, -20.0, 21);
    for (auto& x : p.channels()) {
        for (size_t i = 0; i < x.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const LowEnd e = lowEndAt(t, 0.5);
            x[i] = static_cast<float>(dbToAmplitude(0.5) * std::tanh((x[i] + e.low + e.kick) * dbToAmplitude(8.5)));
        }
    }
    return p;
}

// Loud, compressed material: pink noise at -12 dBFS RMS through a soft saturator, about -10 LUFS.
inline Programme denseProgramme(int rate)
{
    Programme p(rate, 2);
    p.pinkNoise(3.0, -12.0, 33);
    for (auto& channel : p.channels())
        for (float& v : channel)
            v = static_cast<float>(0.9 * std::tanh(2.0 * v));
    return p;
}

// A quiet programme (-30 LUFS) with hard-clipped full-band bursts 2 to 10 ms long every 200 ms
// (white noise driven 10 dB into clipping) which carry about 2.4 LU of its loudness.
inline Programme quietWithClippedBursts(int rate)
{
    constexpr double seconds = 3.0;
    Programme bursts(rate, 2);
    bursts.silence(seconds);
    std::mt19937 random(7);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double lengthsMs[] = {2.0, 6.0, 4.0, 10.0, 8.0};
    int next = 0;
    for (double at = 0.1; at + 0.011 < seconds; at += 0.2) {
        const auto start = static_cast<size_t>(at * rate);
        const auto n = static_cast<size_t>(lengthsMs[next++ % 5] * 1e-3 * rate);
        for (auto& channel : bursts.channels())
            for (size_t i = 0; i < n; ++i)
                channel[start + i] = static_cast<float>(std::clamp(3.16 * gauss(random), -1.0, 1.0));
    }
    Programme p(rate, 2);
    p.pinkNoise(seconds, -30.0, 71);
    // The bursts' energy is 10^0.24 - 1 times the bed's.
    const double bedLufs = readWithEbur128(p.channels(), rate).integratedLufs;
    const double burstLufs = readWithEbur128(bursts.channels(), rate).integratedLufs;
    const double bedGain = dbToAmplitude(burstLufs - bedLufs - 10.0 * std::log10(std::pow(10.0, 0.24) - 1.0));
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < p.channels()[c].size(); ++i)
            p.channels()[c][i] = static_cast<float>(bedGain * p.channels()[c][i] + bursts.channels()[c][i]);
    scaleToLoudness(p.channels(), rate, -30.0);
    return p;
}

// Music-like: a quiet passage (pink noise and a chord at about -33 LUFS), a loud passage with kicks
// 20 dB louder, and a quiet ending.
inline Programme dynamicMusic(int rate)
{
    Programme quiet(rate, 2), loud(rate, 2), ending(rate, 2);
    quiet.pinkNoise(1.5, -36.0, 91);
    addSine(quiet, 220.0, 0.02);
    addSine(quiet, 277.2, 0.015, 0.5);
    loud.pinkNoise(1.5, -16.0, 92);
    for (auto& x : loud.channels()) {
        for (size_t i = 0; i < x.size(); ++i) {
            const double sinceKick = std::fmod(static_cast<double>(i) / rate, 0.25);
            x[i] += static_cast<float>(0.5 * std::exp(-sinceKick * 25.0) * std::sin(2.0 * std::numbers::pi * 55.0 * sinceKick));
        }
    }
    ending.pinkNoise(1.0, -36.0, 93);
    Programme p(rate, 2);
    for (size_t c = 0; c < 2; ++c)
        for (const Programme* part : {&quiet, &loud, &ending})
            p.channels()[c].insert(p.channels()[c].end(), part->channels()[c].begin(), part->channels()[c].end());
    return p;
}

inline const std::vector<Content>& contentTable()
{
    static const std::vector<Content> table = {
        {"SpeechWithBed", speechWithBed},   {"PinkNoise", pinkNoise},          {"ClippedMaster", clippedMaster},
        {"Dense", denseProgramme},          {"ClippedBursts", quietWithClippedBursts}, {"DynamicMusic", dynamicMusic},
    };
    return table;
}

} // namespace bktest
