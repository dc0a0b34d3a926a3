// Samples that are not numbers (NaN, +inf, -inf), as a faulty render leaves them in a float
// programme: both passes read each as silence, the output holds 0 in its place and nothing that is
// not a number, the rest is corrected exactly as the programme with 0 there would be, and the
// summary says so. One +inf used to silence the whole output (it reached the limiter's detector and
// its envelope); one NaN was written through the gain into the output without a warning.
#include "Ebur128Reference.h"
#include "NamedCase.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using bktest::Channels;
using bktest::ProcessorDriver;

constexpr int rate = 48000;
constexpr double seconds = 4.0;
constexpr double targetLufs = -23.0;

enum class Where { Start, Middle, End };

struct NonFiniteCase : mivotest::NamedCase {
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

class NonFiniteSample : public testing::TestWithParam<NonFiniteCase> {};

TEST_P(NonFiniteSample, IsReadAsSilenceAndTheRestIsCorrectedAsIfItWereZero)
{
    const NonFiniteCase& c = GetParam();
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
    EXPECT_TRUE(got.analysis.warningBits & LoudnessWarningNonFiniteSamples);
    EXPECT_TRUE(got.correction.warningBits & LoudnessWarningNonFiniteSamples);
    EXPECT_EQ(got.correction.warningBits & ~(LoudnessWarningFlag | LoudnessWarningNonFiniteSamples),
              reference.correction.warningBits & ~LoudnessWarningFlag)
        << "no other warning than the clean programme's";
    EXPECT_FALSE(reference.correction.warningBits & LoudnessWarningNonFiniteSamples);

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

std::vector<NonFiniteCase> nonFiniteCases()
{
    struct Value {
        const char* name;
        float value;
    };
    const Value values[] = {{"Nan", std::numeric_limits<float>::quiet_NaN()},
                            {"PlusInf", std::numeric_limits<float>::infinity()},
                            {"MinusInf", -std::numeric_limits<float>::infinity()}};
    const char* whereNames[] = {"AtStart", "InMiddle", "AtEnd"};
    const char* channelNames[] = {"L", "R", "C", "Lfe", "Ls", "Rs"};
    std::vector<NonFiniteCase> cases;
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

INSTANTIATE_TEST_SUITE_P(Table, NonFiniteSample, testing::ValuesIn(nonFiniteCases()), mivotest::CaseName());

} // namespace
