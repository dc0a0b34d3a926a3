#include "CorrectionPlan.h"
#include "DeepProgrammes.h"
#include "IdealTruePeak.h"
#include "LimiterGainRule.h"
#include "LoudnessUnits.h"
#include "NamedCase.h"
#include "SanitizedSample.h"
#include "TestSignals.h"
#include "TruePeakLimiter.h"
#include "TruePeakMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using bkloudness::LimiterProfile;


constexpr double thresholdDbtp = -1.0;

// Runs one channel through a limiter with the ceiling the processor plans (the profile's margin
// below thresholdDbtp and the margin of the programme as the true-peak meter measures it), in odd
// splits, flushed with `latency` zeros; returns the output aligned with the input.
std::vector<float> limit(const std::vector<float>& x, int rate, double gainDb, LoudnessLimiterProfile profileKind, double* lowestGain = nullptr)
{
    const int latency = bktest::expectedLatency(rate);
    bkloudness::TruePeakLimiter limiter;
    EXPECT_TRUE(limiter.prepare(rate, 1, rate, latency));
    const LimiterProfile profile = bkloudness::limiterProfile(profileKind);
    bkloudness::TruePeakMeter meter;
    meter.prepare(static_cast<int>(x.size()), rate);
    meter.process(x.data(), static_cast<int>(x.size()));
    bkloudness::LoudnessMeasurement source;
    source.channels = 1;
    source.truePeak[0] = meter.truePeak();
    source.detectorShortfall[0] = meter.detectorShortfall();
    source.nearNyquistLevel[0] = meter.nearNyquistLevel();
    bkloudness::NearNyquistShares::addCumulative(source.nearNyquistShares, meter.nearNyquistShares());
    const double profileCeiling = thresholdDbtp - profile.marginDb;
    limiter.start(bkloudness::dbToAmplitude(profileCeiling - bkloudness::programmeMarginDb(source, gainDb, profileCeiling, thresholdDbtp)), profile);
    std::vector<float> input = x;
    input.insert(input.end(), static_cast<size_t>(latency), 0.0f);
    std::vector<float> output(input.size());
    const int splits[] = {4799, 1, 13, 25, 30000, 2};
    size_t next = 0;
    for (size_t done = 0; done < input.size(); ++next) {
        const int n = static_cast<int>(std::min<size_t>(input.size() - done, static_cast<size_t>(splits[next % 6])));
        const float* in[1] = {input.data() + done};
        float* out[1] = {output.data() + done};
        limiter.process(in, n, static_cast<float>(bkloudness::dbToAmplitude(gainDb)), out);
        done += static_cast<size_t>(n);
    }
    if (lowestGain != nullptr)
        *lowestGain = limiter.lowestGain();
    return {output.begin() + latency, output.end()};
}

double truePeakDb(const std::vector<float>& x, int rate)
{
    bkloudness::TruePeakMeter meter;
    meter.prepare(static_cast<int>(x.size()), rate);
    meter.process(x.data(), static_cast<int>(x.size()));
    return bktest::amplitudeToDb(meter.truePeak());
}

struct CeilingCase {
    std::string name;
    int rate;
    LoudnessLimiterProfile profile;
    double gainDb;
    std::function<void(bktest::Programme&)> build;
};

class TruePeakCeiling : public testing::TestWithParam<CeilingCase> {};

TEST_P(TruePeakCeiling, OutputNeverExceedsTheThreshold)
{
    const CeilingCase& c = GetParam();
    bktest::Programme programme(c.rate, 1);
    c.build(programme);
    double lowestGain = 1.0;
    const std::vector<float> out = limit(programme.channels()[0], c.rate, c.gainDb, c.profile, &lowestGain);
    EXPECT_LE(truePeakDb(out, c.rate), thresholdDbtp);
    EXPECT_LT(lowestGain, 1.0);
}

std::vector<CeilingCase> ceilingCases()
{
    std::vector<CeilingCase> cases;
    for (int rate : {44100, 48000, 96000}) {
        for (LoudnessLimiterProfile profile : {LoudnessLimiterProfile::LinearPcm, LoudnessLimiterProfile::Ac3Protect}) {
            std::string suffix = (profile == LoudnessLimiterProfile::LinearPcm ? "LinearPcm_" : "Ac3Protect_") + std::to_string(rate);
            // Full-scale sines given +12 dB, from the mid band to 0.45 of the rate.
            for (double fraction : {997.0 / 48000.0, 0.25, 0.45}) {
                std::string name = "FullScaleSine" + std::to_string(static_cast<int>(fraction * 1000)) + "Permille_" + suffix;
                cases.push_back({name, rate, profile, 12.0, [fraction, rate](bktest::Programme& p) { p.sine(fraction * rate, 1.0, 0.0, 0.3); }});
            }
            cases.push_back({"NoiseGiven20dB_" + suffix, rate, profile, 20.0, [](bktest::Programme& p) { p.bandLimitedNoise(0.5, -20.0, 3); }});
            cases.push_back({"ToneBursts_" + suffix, rate, profile, 20.0, [](bktest::Programme& p) {
                                 for (int i = 0; i < 8; ++i)
                                     p.silence(0.0371).sine(0.31 * p.rate(), 0.0113, -6.0, i);
                             }});
            // A full-scale tone just below the Nyquist frequency, cut on and off: the ringing of its
            // edges sums the whole kernel coherently, so the gain must stay down around the edge
            // for more than a few samples.
            cases.push_back({"ToneAtNyquistCutAbruptly_" + suffix, rate, profile, 12.0, [](bktest::Programme& p) {
                                 p.sine(0.499 * p.rate(), 0.02, 0.0, 1.25).silence(0.002);
                             }});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, TruePeakCeiling, testing::ValuesIn(ceilingCases()),
                         [](const testing::TestParamInfo<CeilingCase>& info) { return info.param.name; });

struct DeepCase {
    std::string name;
    int rate;
    LoudnessLimiterProfile profile;
    double driveDb;   // how far the gain takes the source's true peak above the profile's ceiling
    bktest::Programme (*build)(int rate);
};

class TruePeakCeilingAtDepth : public testing::TestWithParam<DeepCase> {};

// Driven far beyond the 12 dB the programme's margin was measured at, the output still stays
// under the threshold by an ideal reconstruction.
TEST_P(TruePeakCeilingAtDepth, OutputNeverExceedsTheThresholdByAnIdealReconstruction)
{
    const DeepCase& c = GetParam();
    const bktest::Programme programme = c.build(c.rate);
    const std::vector<float>& x = programme.channels()[0];
    const double profileCeiling = thresholdDbtp - bkloudness::limiterProfile(c.profile).marginDb;
    const double gainDb = profileCeiling + c.driveDb - truePeakDb(x, c.rate);
    double lowestGain = 1.0;
    const std::vector<float> out = limit(x, c.rate, gainDb, c.profile, &lowestGain);
    const double idealDbtp = bktest::amplitudeToDb(bktest::idealTruePeak(out));
    std::printf("[ deep ] %-44s ideal true peak %+.3f dB against the threshold\n", c.name.c_str(), idealDbtp - thresholdDbtp);
    EXPECT_LE(idealDbtp, thresholdDbtp);
    EXPECT_LT(bktest::amplitudeToDb(lowestGain), -c.driveDb + 1.0) << "the limiter should pull the peak down";
}

std::vector<DeepCase> deepCases()
{
    std::vector<DeepCase> cases;
    const std::pair<std::string, bktest::Programme (*)(int)> programmes[] = {{"ToneAlternatingWithNoise", bktest::toneAlternatingWithNoise},
                                                                              {"HighBurstsInPinkNoise", bktest::highBurstsInPinkNoise},
                                                                              {"SaturatedPinkNoise", bktest::saturatedPinkNoise}};
    for (const auto& [name, build] : programmes)
        for (int rate : {44100, 48000, 96000})
            for (LoudnessLimiterProfile profile : {LoudnessLimiterProfile::LinearPcm, LoudnessLimiterProfile::Ac3Protect})
                for (double drive : {16.0, 24.0, 40.0}) {
                    // Every drive at 48 kHz, the deepest at the other rates.
                    if (rate != 48000 && drive != 40.0)
                        continue;
                    cases.push_back({name + "_Drive" + std::to_string(static_cast<int>(drive)) + "dB_"
                                         + (profile == LoudnessLimiterProfile::LinearPcm ? "LinearPcm_" : "Ac3Protect_") + std::to_string(rate),
                                     rate, profile, drive, build});
                }
    return bktest::rowsThatRunHere(std::move(cases));
}

INSTANTIATE_TEST_SUITE_P(Programmes, TruePeakCeilingAtDepth, testing::ValuesIn(deepCases()),
                         [](const testing::TestParamInfo<DeepCase>& info) { return info.param.name; });

// The independent 16-fold reference confirms the meter on the hardest case, a sine at 0.45 of
// the rate limited by 12 dB.
TEST(TruePeakLimiter, ReferenceMeterConfirmsTheCeilingNearTheBandEdge)
{
    bktest::Programme programme(48000, 1);
    programme.sine(0.45 * 48000, 0.05, 0.0, 1.1);
    const std::vector<float> out = limit(programme.channels()[0], 48000, 12.0, LoudnessLimiterProfile::LinearPcm);
    EXPECT_LE(bktest::amplitudeToDb(bktest::referenceTruePeak(out)), thresholdDbtp);
}

class TruePeakLimiterDelay : public testing::TestWithParam<int> {};

// Below the ceiling the limiter is a pure gain and a delay of exactly the latency.
TEST_P(TruePeakLimiterDelay, PassesQuietSignalsDelayedByTheLatencyOnly)
{
    const int rate = GetParam();
    const int latency = bktest::expectedLatency(rate);
    bkloudness::TruePeakLimiter limiter;
    ASSERT_TRUE(limiter.prepare(rate, 2, rate, latency));
    limiter.start(bkloudness::dbToAmplitude(-1.0), bkloudness::limiterProfile(LoudnessLimiterProfile::LinearPcm));
    std::vector<float> left(1000, 0.0f), right(1000, 0.0f), outLeft(1000), outRight(1000);
    left[100] = 0.25f;
    right[101] = -0.125f;
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    limiter.process(in, 1000, 2.0f, out);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(outLeft[i], i == 100 + latency ? 0.5f : 0.0f) << i;
        EXPECT_EQ(outRight[i], i == 101 + latency ? -0.25f : 0.0f) << i;
    }
    EXPECT_EQ(limiter.lowestGain(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, TruePeakLimiterDelay, testing::Values(44100, 48000, 96000));

struct ReleaseCase : mivotest::NamedCase {
    float sample;
    double gainDb;
    LoudnessLimiterProfile profile;
};

class ReleaseFromALoneLoudSample : public testing::TestWithParam<ReleaseCase> {};

// The processor reads samples up to LoudnessLargestSample (+40 dBFS). A lone sample up to there,
// raised by a gain as large as a plan gives (Max Boost is below 100 dB) into the lowest ceiling
// (-30 dBTP less the profile's and the programme's margins), takes the gain down as deep as it
// must, some 170 dB, and the gain comes back from that depth as the release rule brings it: no
// envelope stuck at 0, no gain lost to rounding. Beyond the bound (1e21) the detector's float
// arithmetic overflowed and the gain stayed at 0 for the rest of the pass; at 5e19 it came out as
// exactly 0 for 0.14 s.
TEST_P(ReleaseFromALoneLoudSample, ReturnsWithinItsReleaseFromThatDepth)
{
    const ReleaseCase& c = GetParam();
    constexpr int rate = 48000;
    constexpr double ceilingDbtp = -31.5;
    const int latency = bktest::expectedLatency(rate);
    const LimiterProfile profile = bkloudness::limiterProfile(c.profile);
    // A tone 10 dB under the ceiling once gained, the sample at 1 s in place of one of its samples.
    bktest::Programme programme(rate, 1);
    programme.sine(997.0, 4.0, ceilingDbtp - 10.0 - c.gainDb);
    std::vector<float> x = programme.channels()[0];
    const size_t at = rate;
    x[at] = c.sample;
    bkloudness::TruePeakLimiter limiter;
    ASSERT_TRUE(limiter.prepare(rate, 1, rate, latency));
    limiter.start(bkloudness::dbToAmplitude(ceilingDbtp), profile);
    x.insert(x.end(), static_cast<size_t>(latency), 0.0f);
    std::vector<float> out(x.size());
    const auto gain = static_cast<float>(bkloudness::dbToAmplitude(c.gainDb));
    for (size_t done = 0; done < x.size(); done += rate) {
        const float* in[1] = {x.data() + done};
        float* o[1] = {out.data() + done};
        limiter.process(in, static_cast<int>(std::min<size_t>(rate, x.size() - done)), gain, o);
    }
    out.erase(out.begin(), out.begin() + latency);
    x.resize(out.size());

    // As deep as the sample asks, within what the detector's reading of a lone sample adds.
    const double depthDb = -bkloudness::amplitudeToDb(limiter.lowestGain());
    const double askedDb = bkloudness::amplitudeToDb(std::abs(c.sample) * gain) - ceilingDbtp;
    EXPECT_GE(depthDb, askedDb - 0.01);
    EXPECT_LE(depthDb, askedDb + 3.0);
    // The frames the release rule takes from that depth to within 0.1 dB of unity, after the hold,
    // the window that keeps the sample's requirement and the attack's averaging.
    const double coefficient = 1.0 - std::exp(-1.0 / (profile.releaseMs * 1e-3 * rate));
    double g = limiter.lowestGain();
    int releaseFrames = 0;
    while (g < bkloudness::dbToAmplitude(-0.1)) {
        g = bkloudness::releasedGain(g, coefficient);
        ++releaseFrames;
    }
    const auto allowed = static_cast<size_t>(releaseFrames + std::lround(profile.holdMs * 1e-3 * rate) + 2 * bkloudness::TruePeakLimiter::holdRadius +
                                             2 * limiter.attackFrames());
    size_t lastDown = at, nonFinite = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        nonFinite += std::isfinite(out[i]) ? 0 : 1;
        if (i > at && x[i] != 0.0f && std::abs(out[i] / (gain * x[i])) < bkloudness::dbToAmplitude(-0.1))
            lastDown = i;
    }
    EXPECT_EQ(nonFinite, 0u);
    EXPECT_GT(lastDown, at) << "the gain came down";
    EXPECT_LE(lastDown - at, allowed) << "depth " << depthDb << " dB: down " << (lastDown - at) << " frames, the release takes " << allowed;
    EXPECT_LT(lastDown - at, static_cast<size_t>(3 * rate)) << "the gain stays down";
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ReleaseFromALoneLoudSample,
    testing::Values(ReleaseCase{{"TenAtUnityGain_LinearPcm"}, 10.0f, 0.0, LoudnessLimiterProfile::LinearPcm},
                    ReleaseCase{{"NinetyNineGiven60dB_LinearPcm"}, 99.0f, 60.0, LoudnessLimiterProfile::LinearPcm},
                    ReleaseCase{{"LargestGiven100dB_LinearPcm"}, LoudnessLargestSample, 100.0, LoudnessLimiterProfile::LinearPcm},
                    ReleaseCase{{"MinusLargestGiven100dB_LinearPcm"}, -LoudnessLargestSample, 100.0, LoudnessLimiterProfile::LinearPcm},
                    ReleaseCase{{"TenAtUnityGain_Ac3Protect"}, 10.0f, 0.0, LoudnessLimiterProfile::Ac3Protect},
                    ReleaseCase{{"NinetyNineGiven60dB_Ac3Protect"}, 99.0f, 60.0, LoudnessLimiterProfile::Ac3Protect},
                    ReleaseCase{{"LargestGiven100dB_Ac3Protect"}, LoudnessLargestSample, 100.0, LoudnessLimiterProfile::Ac3Protect},
                    ReleaseCase{{"MinusLargestGiven100dB_Ac3Protect"}, -LoudnessLargestSample, 100.0, LoudnessLimiterProfile::Ac3Protect}),
    mivotest::CaseName());

// One gain for all channels: a peak in one channel lowers the other by the same amount.
TEST(TruePeakLimiter, LinksTheChannels)
{
    constexpr int rate = 48000;
    const int latency = bktest::expectedLatency(rate);
    bkloudness::TruePeakLimiter limiter;
    ASSERT_TRUE(limiter.prepare(rate, 2, rate, latency));
    limiter.start(bkloudness::dbToAmplitude(-1.0), bkloudness::limiterProfile(LoudnessLimiterProfile::LinearPcm));
    std::vector<float> loud(4800), quiet(4800), outLoud(4800), outQuiet(4800);
    for (int i = 0; i < 4800; ++i) {
        loud[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * i / rate));
        quiet[i] = 0.1f * loud[i];
    }
    const float* in[2] = {loud.data(), quiet.data()};
    float* out[2] = {outLoud.data(), outQuiet.data()};
    limiter.process(in, 4800, 1.0f, out);
    for (int i = 2400; i < 4800; ++i)
        EXPECT_NEAR(outQuiet[i], 0.1f * outLoud[i], 1e-6f) << i;
}

} // namespace
