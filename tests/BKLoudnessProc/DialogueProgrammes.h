// Dialogue-like programmes: lines of syllables (shaped noise bursts, some opened by a plosive peak)
// with pauses between them, at the level of a dialogue track (-20 LUFS). The plosives take the
// limiter long before the syllables do, so pushed towards a loud target the limited loudness creeps
// up over many dB: where it stops counting decides what a louder target gives.
#pragma once

#include "EdgeProgrammes.h"
#include "Ebur128Reference.h"
#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <vector>

namespace bktest {

// The timbre of a voice: its noise low-passed at lowPassHz (one pole) and high-passed at highPassHz
// (one pole), and how loud its plosives are over its syllables.
struct Voice {
    double lowPassHz;
    double highPassHz;
    double plosiveDb;   // a plosive's peak over the syllable's RMS level
};

// A line of `syllables` syllables of `voice` at levelDb (the syllables' RMS before the programme is
// scaled), appended to every channel: each 80-300 ms of shaped noise under a raised-cosine rise and
// fall of a quarter of its length, gaps of 20-120 ms, every third syllable or so opened by a plosive
// (white noise decaying over 2-4 ms, 6 dB either side of the voice's plosive level).
inline void appendLine(Programme& p, std::mt19937& random, const Voice& voice, int syllables, double levelDb)
{
    const int rate = p.rate();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double lowPass = 1.0 - std::exp(-2.0 * std::numbers::pi * voice.lowPassHz / rate);
    const double highPass = 1.0 - std::exp(-2.0 * std::numbers::pi * voice.highPassHz / rate);
    // The shaped noise's RMS is about 0.3 of the white noise's at these corners: scaled to 1.
    const double level = dbToAmplitude(levelDb) / std::sqrt(voice.highPassHz > 150.0 ? 0.06 : 0.08);
    double low = 0.0, drift = 0.0;
    for (int s = 0; s < syllables; ++s) {
        const auto n = static_cast<int64_t>((0.08 + 0.22 * unit(random)) * rate);
        const double syllableLevel = level * dbToAmplitude(-4.0 * unit(random));
        std::vector<float> v(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            low += lowPass * (gauss(random) - low);
            drift += highPass * (low - drift);
            v[static_cast<size_t>(i)] = static_cast<float>(syllableLevel * rampedEnvelope(i, n, n / 4) * (low - drift));
        }
        if (unit(random) < 0.35) {
            const double peak = dbToAmplitude(levelDb + voice.plosiveDb - 6.0 + 12.0 * unit(random));
            const double decay = (0.002 + 0.002 * unit(random)) * rate;
            for (int64_t i = 0; i < n && i < static_cast<int64_t>(8.0 * decay); ++i)
                v[static_cast<size_t>(i)] += static_cast<float>(peak * gauss(random) / 3.0 * std::exp(-static_cast<double>(i) / decay));
        }
        for (auto& channel : p.channels())
            channel.insert(channel.end(), v.begin(), v.end());
        p.silence(0.02 + 0.1 * unit(random));
    }
}

// Two voices (a darker one with strong plosives, a brighter one with milder ones) taking turns,
// 12 s, stereo (the same in both channels): lines of 4-12 syllables 6 dB apart in level at most,
// with pauses of 0.3-0.8 s.
inline Programme twoVoiceDialogue(int rate)
{
    const Voice voices[] = {{2500.0, 120.0, 14.0}, {4500.0, 250.0, 10.0}};
    Programme p(rate, 2);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int line = 0; p.frames() < 12 * rate; ++line) {
        appendLine(p, random, voices[line % 2], 4 + static_cast<int>(9.0 * unit(random)), -20.0 - 6.0 * unit(random));
        p.silence(0.3 + 0.5 * unit(random));
    }
    scaleToLoudness(p.channels(), rate, -20.0);
    return p;
}

// Crackle over `p` (mono or more): some `perSecond` clicks a second at random places, of random size
// (-26 to -2 dBFS, uniform in dB) and sign, each a sharp step decaying over 0 to 2 samples, the same
// in every channel.
inline void addClicks(Programme& p, double perSecond, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::exponential_distribution<double> gap(perSecond);
    const double seconds = static_cast<double>(p.frames()) / p.rate();
    for (double t = gap(random); t < seconds; t += gap(random)) {
        const auto at = static_cast<int64_t>(t * p.rate());
        const double size = dbToAmplitude(-26.0 + 24.0 * unit(random)) * (unit(random) < 0.5 ? -1.0 : 1.0);
        const double decay = 2.0 * unit(random);
        for (int64_t i = 0; i < 8 && at + i < p.frames(); ++i)
            for (auto& channel : p.channels())
                channel[static_cast<size_t>(at + i)] += static_cast<float>(size * (decay > 0.0 ? std::exp(-static_cast<double>(i) / decay) : i == 0));
    }
}

// twoVoiceDialogue with crackle (some 5 clicks a second) over it, as a worn transfer of a dialogue
// gives: the clicks, not the plosives, set the peaks.
inline Programme crackleOverDialogue(int rate)
{
    Programme p = twoVoiceDialogue(rate);
    addClicks(p, 5.0, 4);
    return p;
}

// A dialogue of 45 s (mono) from `seed`: lines of 3-14 syllables of one of three voices, their
// levels 8 dB apart at most, pauses of 0.3-1 s; -20 LUFS.
inline Programme longDialogue(int rate, uint32_t seed)
{
    const Voice voices[] = {{2500.0, 120.0, 14.0}, {4500.0, 250.0, 10.0}, {3500.0, 150.0, 12.0}};
    Programme p(rate, 1);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (p.frames() < 45 * rate) {
        appendLine(p, random, voices[static_cast<int>(3.0 * unit(random)) % 3], 3 + static_cast<int>(12.0 * unit(random)), -18.0 - 8.0 * unit(random));
        p.silence(0.3 + 0.7 * unit(random));
    }
    scaleToLoudness(p.channels(), rate, -20.0);
    return p;
}

// A dialogue recorded in a room, stereo: `voices` voices (two or three) taking turns in lines
// of 4-11 syllables, their levels spreadDb apart from the loudest to the softest (and 2 dB more at
// random), each line followed by a 0.3 s pause that a soft breath (breathDb below the loudest
// voice, 0: none) fills half the time, over a room tone roomDb below the loudest voice
// (independent per channel, low-passed); -20 LUFS, then crackle of clicksPerSecond (0: none).
// Pushed into the limiter, the loud lines hold while the soft voice, the breaths and the room tone
// keep rising: the limited loudness creeps up unevenly over 20 dB and more.
struct RoomDialogue {
    uint32_t seed;
    int seconds;
    int voices;
    double spreadDb;
    double roomDb;
    double plosiveDb;     // the darkest voice's; the others' 2 and 4 dB milder
    double breathDb;
    double clicksPerSecond;
};

inline Programme roomDialogue(int rate, const RoomDialogue& d)
{
    const Voice voices[] = {{2500.0, 120.0, d.plosiveDb}, {4500.0, 250.0, d.plosiveDb - 4.0}, {3500.0, 150.0, d.plosiveDb - 2.0}};
    Programme p(rate, 2);
    std::mt19937 random(d.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const auto pause = static_cast<int64_t>(0.3 * rate);
    for (int line = 0; p.frames() < d.seconds * rate; ++line) {
        const int voice = line % d.voices;
        const double level = -18.0 - d.spreadDb * voice / (d.voices - 1) - 2.0 * unit(random);
        appendLine(p, random, voices[voice], 4 + static_cast<int>(8.0 * unit(random)), level);
        if (d.breathDb > 0.0 && unit(random) < 0.5) {
            std::vector<float> breath(static_cast<size_t>(pause));
            double low = 0.0;
            for (int64_t i = 0; i < pause; ++i) {
                low += 0.2 * (gauss(random) - low);
                breath[static_cast<size_t>(i)] = static_cast<float>(3.0 * dbToAmplitude(-18.0 - d.breathDb) * rampedEnvelope(i, pause, pause / 3) * low);
            }
            for (auto& channel : p.channels())
                channel.insert(channel.end(), breath.begin(), breath.end());
        } else {
            p.silence(0.3);
        }
    }
    for (auto& channel : p.channels()) {
        double low = 0.0;
        for (float& sample : channel) {
            low += 0.05 * (gauss(random) - low);
            sample += static_cast<float>(4.5 * dbToAmplitude(-18.0 - d.roomDb) * low);
        }
    }
    scaleToLoudness(p.channels(), rate, -20.0);
    if (d.clicksPerSecond > 0.0)
        addClicks(p, d.clicksPerSecond, d.seed + 100);
    return p;
}

// Each built once per rate: a target sweep asks for the same programme many times.
template <Programme (*build)(int)>
Programme cachedProgramme(int rate)
{
    static std::map<int, Programme> built;
    auto found = built.find(rate);
    if (found == built.end())
        found = built.emplace(rate, build(rate)).first;
    return found->second;
}

inline Programme buildSweptDialogue(int rate)
{
    return longDialogue(rate, 1);
}

inline Programme buildSweptCrackleOverDialogue(int rate)
{
    Programme p = longDialogue(rate, 5);
    addClicks(p, 5.0, 6);
    return p;
}

// The room dialogues the target sweeps run over: two without crackle (three voices 16 dB apart
// with breaths, over a room tone 28 dB down for 40 s and 22 dB down for 20 s), two with it (three
// voices 12 dB apart, room tone 35 dB down without breaths; 22 dB down with breaths 20 dB down and
// plosives 4 dB stronger). Their limited loudness creeps up near the plateau's slope over many dB:
// a search anchored at the open-loop gain stopped 6-9 dB apart for targets 0.5 LU apart, and the
// louder target came out 0.6-0.7 LU quieter (LinearPcm on the first and third, AC3 on the second
// and fourth; the second's LinearPcm sweep fell 0.05 LU).
inline constexpr RoomDialogue sweptRoomDialogues[] = {
    {171, 40, 3, 16.0, 28.0, 10.0, 28.0, 0.0},
    {1951, 20, 3, 16.0, 22.0, 10.0, 28.0, 0.0},
    {778, 30, 3, 12.0, 35.0, 14.0, 0.0, 5.0},
    {1460, 30, 3, 12.0, 22.0, 18.0, 20.0, 5.0},
};

template <int index>
Programme buildSweptRoomDialogue(int rate)
{
    return roomDialogue(rate, sweptRoomDialogues[index]);
}

// The long dialogues the real correction is swept over: seed 1, and seed 5 with crackle.
inline Programme sweptDialogue(int rate)
{
    return cachedProgramme<buildSweptDialogue>(rate);
}

inline Programme sweptCrackleOverDialogue(int rate)
{
    return cachedProgramme<buildSweptCrackleOverDialogue>(rate);
}

// Room dialogue `index` of sweptRoomDialogues.
template <int index>
Programme sweptRoomDialogue(int rate)
{
    return cachedProgramme<buildSweptRoomDialogue<index>>(rate);
}

} // namespace bktest
