// Damaged samples, as a faulty render leaves them in a float programme: samples that are not
// numbers (NaN, +inf, -inf) and finite garbage beyond LoudnessLargestSample (an uninitialised
// buffer: 1e21, 5e19, 1e3). Both passes read each as silence, the output holds 0 in its place and
// nothing that is not a number, the rest is corrected exactly as the programme with 0 there would
// be, and the summary says so. One +inf used to silence the whole output (it reached the limiter's
// detector and its envelope); one NaN was written through the gain into the output without a
// warning; one 1e21 overflowed the limiter's detector and silenced the rest of the pass; one 1e3
// took the plan to Max Reduction.
#include "Ebur128Reference.h"
#include "NamedCase.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using bktest::Channels;
using bktest::ProcessorDriver;

constexpr int rate = 48000;
constexpr double seconds = 4.0;
constexpr double targetLufs = -23.0;

enum class Where { Start, Middle, End };

struct DamagedCase : mivotest::NamedCase {
    float value;
    Where where;
    int channel;           // of L R C LFE Ls Rs
    int32_t profile;
    bool peaks;            // one-frame peaks that the limiter takes down; without them it idles
};

// 5.1 pink noise at -30 LUFS, so that the correction raises it by about 7 dB; with `peaks`, a
// one-frame -0.5 dBFS peak in L every 1.5 s, which the gain would lift to some +6 dBTP.
Channels surroundProgramme(bool peaks)
{
    bktest::Programme noise(rate, 6);
    noise.pinkNoise(seconds, -30.0, 94u);
    Channels channels = noise.channels();
    bktest::scaleToLoudness(channels, rate, -30.0);
    if (peaks)
        for (size_t at = rate / 2; at < channels[0].size(); at += rate * 3 / 2)
            channels[0][at] = 0.94f;
    return channels;
}

size_t frameOf(Where where, size_t frames)
{
    return where == Where::Start ? 0 : where == Where::Middle ? frames / 2 + 17 : frames - 1;
}

struct Corrected {
    Channels analysed;    // the analysis pass's output, aligned with the input
    Channels output;
    LoudnessSummary analysis{};
    LoudnessSummary correction{};
};

Corrected correct(const Channels& programme, int32_t profile)
{
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = static_cast<float>(targetLufs);
    settings.limiterProfile = profile;
    ProcessorDriver driver;
    EXPECT_EQ(driver.configure(rate, 6, settings), BKLoudnessProcResult::Ok);
    Corrected c;
    const int latency = bktest::expectedLatency(rate);
    c.analysed = driver.run(1, programme, rate, {0}, latency).output;
    for (auto& channel : c.analysed)
        channel.erase(channel.begin(), channel.begin() + latency);
    c.analysis = driver.summary();
    c.output = driver.correct(programme, rate);
    c.correction = driver.summary();
    return c;
}

class DamagedSample : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSample, IsReadAsSilenceAndTheRestIsCorrectedAsIfItWereZero)
{
    const DamagedCase& c = GetParam();
    const Channels clean = surroundProgramme(c.peaks);
    const size_t at = frameOf(c.where, clean[0].size());
    Channels zeroed = clean;
    zeroed[static_cast<size_t>(c.channel)][at] = 0.0f;
    Channels damaged = clean;
    damaged[static_cast<size_t>(c.channel)][at] = c.value;

    const Corrected reference = correct(zeroed, c.profile);
    const Corrected got = correct(damaged, c.profile);

    size_t nonFinite = 0, differing = 0;
    for (size_t ch = 0; ch < got.output.size(); ++ch)
        for (size_t i = 0; i < got.output[ch].size(); ++i) {
            nonFinite += std::isfinite(got.output[ch][i]) && std::isfinite(got.analysed[ch][i]) ? 0 : 1;
            differing += got.output[ch][i] == reference.output[ch][i] ? 0 : 1;
        }
    EXPECT_EQ(nonFinite, 0u) << "samples that are not numbers in the outputs of the passes";
    EXPECT_EQ(got.output[static_cast<size_t>(c.channel)][at], 0.0f);
    EXPECT_EQ(got.analysed[static_cast<size_t>(c.channel)][at], 0.0f);
    EXPECT_EQ(differing, 0u) << "samples that differ from the correction of the programme with 0 there";

    EXPECT_NEAR(bktest::readWithEbur128(got.output, rate).integratedLufs, targetLufs, 0.1);
    EXPECT_NEAR(got.correction.integratedLufs, targetLufs, 0.1);
    EXPECT_TRUE(got.analysis.warningBits & LoudnessWarningDamagedSamples);
    EXPECT_TRUE(got.correction.warningBits & LoudnessWarningDamagedSamples);
    EXPECT_EQ(got.correction.warningBits & ~(LoudnessWarningFlag | LoudnessWarningDamagedSamples),
              reference.correction.warningBits & ~LoudnessWarningFlag)
        << "no other warning than the clean programme's";
    EXPECT_FALSE(reference.correction.warningBits & LoudnessWarningDamagedSamples);

    if (c.peaks) {
        EXPECT_LT(got.correction.maxLimiterReductionDb, -1.0f) << "the limiter acts on the peaks";
        return;
    }
    // Where the limiter idles the output is the input times the gain: one ratio for every sample.
    EXPECT_EQ(got.correction.maxLimiterReductionDb, 0.0f);
    const double gain = bktest::dbToAmplitude(got.correction.correctionGainDb);
    size_t offGain = 0;
    for (size_t ch = 0; ch < clean.size(); ++ch)
        for (size_t i = 0; i < clean[ch].size(); ++i) {
            const double expected = gain * zeroed[ch][i];
            offGain += std::abs(got.output[ch][i] - expected) <= 1e-5 * std::abs(expected) ? 0 : 1;
        }
    EXPECT_EQ(offGain, 0u) << "samples that are not the input times the gain";
}

std::vector<DamagedCase> damagedCases()
{
    struct Value {
        const char* name;
        float value;
    };
    // Finite garbage: where the limiter's detector overflowed (1e21), where the limiter's gain came
    // out as 0 for 0.14 s (-5e19), where the plan took a programme to its largest reduction (1e3),
    // and just beyond the bound.
    const Value values[] = {{"Nan", std::numeric_limits<float>::quiet_NaN()},
                            {"PlusInf", std::numeric_limits<float>::infinity()},
                            {"MinusInf", -std::numeric_limits<float>::infinity()},
                            {"Plus1e21", 1e21f},
                            {"Minus5e19", -5e19f},
                            {"Plus1e3", 1e3f},
                            {"JustBeyondTheBound", std::nextafter(LoudnessLargestSample, 1e3f)}};
    const char* whereNames[] = {"AtStart", "InMiddle", "AtEnd"};
    const char* channelNames[] = {"L", "R", "C", "Lfe", "Ls", "Rs"};
    std::vector<DamagedCase> cases;
    for (int32_t profile : {0, 1})
        for (const Value& v : values)
            for (int w = 0; w < 3; ++w) {
                // Every channel in turn; each value with the limiter idle in one profile and acting
                // in the other.
                const int row = static_cast<int>(cases.size());
                const int channel = row % 6;
                const bool peaks = row / 3 % 2 == 1;
                std::string name = std::string(v.name) + whereNames[w] + "Of" + channelNames[channel] +
                                   (profile == 0 ? "LinearPcm" : "Ac3") + (peaks ? "Limited" : "");
                cases.push_back({{name}, v.value, static_cast<Where>(w), channel, profile, peaks});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSample, testing::ValuesIn(damagedCases()), mivotest::CaseName());


// The figures of a faulty render: 20 s of white noise at -20 dBFS (some -14 LUFS), 48 kHz stereo,
// target -14 LUFS, threshold -1 dBTP, one sample a third of the way in. With the gain held at 0 dB
// one sample of 1e21 left the limiter's gain at 0 for every frame after it (the output read -13.97
// LUFS and warned only that the target was missed), one of -5e19 silenced 0.14 s; with Max
// Reduction -18 dB (the Default preset's) one of 1e3 (+60 dBFS) took the whole programme to -31.9
// LUFS. Beyond LoudnessLargestSample each is read as silence; up to it (99) it is audio, and the
// limiter takes it down and comes back.
struct AbsurdCase : mivotest::NamedCase {
    float value;
    float maxBoostDb;
    float maxReductionDb;
};

class AbsurdSampleInNoise : public testing::TestWithParam<AbsurdCase> {};

TEST_P(AbsurdSampleInNoise, LeavesTheRestOfTheProgrammeCorrected)
{
    const AbsurdCase& c = GetParam();
    constexpr int noiseRate = 48000;
    bktest::Channels clean(2);
    std::mt19937 random(5);
    std::normal_distribution<double> gauss(0.0, bktest::dbToAmplitude(-20.0));
    for (auto& channel : clean)
        for (int i = 0; i < 20 * noiseRate; ++i)
            channel.push_back(static_cast<float>(gauss(random)));
    const size_t at = clean[0].size() / 3;
    bktest::Channels damaged = clean, zeroed = clean;
    damaged[0][at] = c.value;
    zeroed[0][at] = 0.0f;

    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = -14.0f;
    settings.truePeakThresholdDbtp = -1.0f;
    settings.maxBoostDb = c.maxBoostDb;
    settings.maxReductionDb = c.maxReductionDb;
    auto correct = [&](const bktest::Channels& programme, LoudnessSummary& summary) {
        ProcessorDriver driver;
        EXPECT_EQ(driver.configure(noiseRate, 2, settings), BKLoudnessProcResult::Ok);
        const bktest::Channels output = driver.analyseAndCorrect(programme, noiseRate);
        summary = driver.summary();
        return output;
    };
    LoudnessSummary got{}, reference{};
    const bktest::Channels output = correct(damaged, got);
    const bool beyond = !(std::abs(c.value) <= LoudnessLargestSample);

    // The longest run of silent frames after the sample.
    size_t silentRun = 0, run = 0;
    for (size_t i = at + 1; i < output[0].size(); ++i) {
        run = output[0][i] == 0.0f && output[1][i] == 0.0f ? run + 1 : 0;
        silentRun = std::max(silentRun, run);
    }
    EXPECT_LT(silentRun, 8u) << "frames silent after the sample";
    const double outputLufs = bktest::readWithEbur128(output, noiseRate).integratedLufs;
    if (beyond) {
        EXPECT_EQ(output, correct(zeroed, reference)) << "the correction of the programme with 0 there";
        EXPECT_EQ(output[0][at], 0.0f);
        EXPECT_TRUE(got.warningBits & LoudnessWarningDamagedSamples);
    } else {
        EXPECT_NE(output[0][at], 0.0f) << "a sample within the bound is audio";
        EXPECT_FALSE(got.warningBits & LoudnessWarningDamagedSamples);
    }
    if (c.maxReductionDb < 0.0f) {
        // Free to reach the target: the sample does not pull the programme down.
        EXPECT_NEAR(outputLufs, -14.0, 0.1);
        EXPECT_NEAR(got.integratedLufs, -14.0, 0.1);
    } else {
        // The gain held at 0: the source's own loudness, some -13.9 LUFS.
        EXPECT_NEAR(got.correctionGainDb, 0.0f, 1e-6f);
        EXPECT_NEAR(outputLufs, bktest::readWithEbur128(zeroed, noiseRate).integratedLufs, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, AbsurdSampleInNoise,
                         testing::Values(AbsurdCase{{"Plus1e21GainHeldAtZero"}, 1e21f, 0.0f, 0.0f},
                                         AbsurdCase{{"Minus5e19GainHeldAtZero"}, -5e19f, 0.0f, 0.0f},
                                         AbsurdCase{{"Plus1e3WithMaxReduction18dB"}, 1e3f, 12.0f, -18.0f},
                                         AbsurdCase{{"Plus99WithMaxReduction18dB"}, 99.0f, 12.0f, -18.0f}),
                         mivotest::CaseName());

} // namespace
