// Impulsive programmes: most of their loudness sits in a few samples at their peaks, so the
// limiter's gain at those peaks, not its mean over the stretch around them, decides what a
// correction gives. Clicks over quiet tones, crackle over a quiet programme, a percussion-only
// track and speech with microphone pops.
#pragma once

#include "EdgeProgrammes.h"
#include "Ebur128Reference.h"
#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace bktest {

// A 1 kHz tone at toneLufs for `seconds` (mono), with a click of clickDbfs (one sample, its sign
// alternating) every `periodFrames` from firstClickFrame on.
inline Programme clickTrain(int rate, double seconds, double toneLufs, double clickDbfs, int64_t periodFrames, int64_t firstClickFrame)
{
    Programme p(rate, 1);
    p.sine(1000.0, seconds, -20.0);
    scaleToLoudness(p.channels(), rate, toneLufs);
    std::vector<float>& x = p.channels()[0];
    const auto click = static_cast<float>(dbToAmplitude(clickDbfs));
    int sign = 1;
    for (int64_t at = firstClickFrame; at < p.frames(); at += periodFrames, sign = -sign)
        x[static_cast<size_t>(at)] += static_cast<float>(sign) * click;
    return p;
}

// Crackle over a quiet programme, as a worn record gives: pink noise at -45 dBFS RMS under a
// 440 Hz tone at -40 dBFS, 10 s (mono), with some 30 clicks a second at random places, of random
// size (-40 to -1 dBFS, uniform in dB) and sign, each a sharp step decaying over 0 to 2 samples.
inline Programme crackle(int rate)
{
    Programme p(rate, 1);
    p.pinkNoise(10.0, -45.0, 21);
    std::vector<float>& x = p.channels()[0];
    for (int64_t i = 0; i < p.frames(); ++i)
        x[static_cast<size_t>(i)] += static_cast<float>(0.01 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / rate));
    std::mt19937 random(22);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::exponential_distribution<double> gap(30.0);
    for (double t = gap(random); t < 10.0; t += gap(random)) {
        const auto at = static_cast<int64_t>(t * rate);
        const double size = dbToAmplitude(-40.0 + 39.0 * unit(random)) * (unit(random) < 0.5 ? -1.0 : 1.0);
        const double decay = 2.0 * unit(random);
        for (int64_t i = 0; i < 8 && at + i < p.frames(); ++i)
            x[static_cast<size_t>(at + i)] += static_cast<float>(size * (decay > 0.0 ? std::exp(-static_cast<double>(i) / decay) : i == 0));
    }
    return p;
}

// A percussion-only track, 10 s (mono): a hit every 150 to 500 ms, either a noise burst (snare or
// hat: decaying over 10 to 60 ms) or a tone (kick or tom, 50 to 200 Hz decaying over 60 to 200 ms),
// each starting at its full level (a sharp onset), levels within 12 dB, nothing in between.
inline Programme percussion(int rate)
{
    Programme p(rate, 1);
    p.silence(10.0);
    std::vector<float>& x = p.channels()[0];
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (double t = 0.05; t < 9.8; t += 0.15 + 0.35 * unit(random)) {
        const auto at = static_cast<int64_t>(t * rate);
        const double level = dbToAmplitude(-12.0 * unit(random));
        const bool noise = unit(random) < 0.5;
        const double decayFrames = (noise ? 0.01 + 0.05 * unit(random) : 0.06 + 0.14 * unit(random)) * rate;
        const double hz = 50.0 + 150.0 * unit(random);
        for (int64_t i = 0; at + i < p.frames() && i < static_cast<int64_t>(6.0 * decayFrames); ++i) {
            const double envelope = level * std::exp(-static_cast<double>(i) / decayFrames);
            const double v = noise ? 0.3 * gauss(random) : 0.9 * std::cos(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
            x[static_cast<size_t>(at + i)] += static_cast<float>(envelope * v);
        }
    }
    return p;
}

// voicedSpeech (3 s, stereo) with six microphone pops: low-frequency thumps (a cycle or two of
// 40 to 90 Hz decaying over 8 to 20 ms) that start at full level, 6 to 12 dB above the speech's
// peak, at the start of the syllables they hit.
inline Programme speechWithPops(int rate)
{
    Programme p = voicedSpeech(rate);
    std::mt19937 random(41);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    float speechPeak = 0.0f;
    for (float v : p.channels()[0])
        speechPeak = std::max(speechPeak, std::abs(v));
    for (int pop = 0; pop < 6; ++pop) {
        const auto at = static_cast<int64_t>((0.2 + 0.45 * pop + 0.1 * unit(random)) * rate);
        const double level = speechPeak * dbToAmplitude(6.0 + 6.0 * unit(random));
        const double hz = 40.0 + 50.0 * unit(random);
        const double decayFrames = (0.008 + 0.012 * unit(random)) * rate;
        for (int64_t i = 0; at + i < p.frames() && i < static_cast<int64_t>(6.0 * decayFrames); ++i) {
            const double v = level * std::exp(-static_cast<double>(i) / decayFrames)
                             * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate + 0.5 * std::numbers::pi);
            for (auto& channel : p.channels())
                channel[static_cast<size_t>(at + i)] += static_cast<float>(v);
        }
    }
    return p;
}

// Every impulsive programme above, named: trains of single-sample clicks (on a segment's first
// sample and between; the quietest tone lies under the absolute gate, so that the clicks alone make
// the loudness), crackle, percussion and speech with pops.
struct NamedImpulsiveProgramme {
    std::string name;
    std::function<Programme(int)> build;
};

inline std::vector<NamedImpulsiveProgramme> impulsiveProgrammes()
{
    return {{"Clicks1PerSecondOverToneAtMinus76", [](int rate) { return clickTrain(rate, 20.0, -76.0, 0.0, rate, rate / 50); }},
            {"Clicks1PerSecondOverToneAtMinus50", [](int rate) { return clickTrain(rate, 20.0, -50.0, 0.0, rate, rate / 50); }},
            {"Clicks10PerSecondOverToneAtMinus40", [](int rate) { return clickTrain(rate, 10.0, -40.0, -6.0, rate / 10 + 37, 1001); }},
            {"Clicks50PerSecondOverToneAtMinus60", [](int rate) { return clickTrain(rate, 10.0, -60.0, -12.0, rate / 50 + 3, 77); }},
            {"Crackle", crackle},
            {"Percussion", percussion},
            {"SpeechWithPops", speechWithPops}};
}

} // namespace bktest
