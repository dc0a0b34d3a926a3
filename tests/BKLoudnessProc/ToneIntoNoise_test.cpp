// The limiter's ceiling on programmes that switch from a full-scale tone into noise, driven from 0
// to 30 dB into the limiter in 1 dB steps, at each rate and profile, read by an ideal
// reconstruction. The ceiling is the one the processor plans: the profile's margin and the
// programme's, from the analysis pass's measurement. The tone holds the programme's true peak and
// no content near the Nyquist frequency; the noise, a few dB under it, carries its own: measured
// against the tone's peak, its share was read too low, and from 8 to 13 dB of limiting (before
// the margin for deep drive comes in) the noise's lobes, under-read by the limiter's detector,
// came out up to 0.23 dB over the threshold.
#include "CorrectionPlan.h"
#include "IdealTruePeak.h"
#include "LimiterProfile.h"
#include "LoudnessMeter.h"
#include "LoudnessUnits.h"
#include "NamedCase.h"
#include "SanitizedSample.h"
#include "TestSignals.h"
#include "TruePeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double thresholdDbtp = -1.0;

// 1 s of a 440 Hz tone at 0 dBFS, then 3 s of pink noise at -15 dBFS RMS: with the margin read
// against the tone, 0.12 dB over the threshold at 44.1 kHz, 0.08 dB at 48 kHz.
bktest::Programme toneIntoPinkNoise(int rate)
{
    bktest::Programme p(rate, 1);
    p.sine(440.0, 1.0, 0.0).pinkNoise(3.0, -15.0, 2u);
    return p;
}

// 1 s of a 997 Hz tone at 0 dBFS, then 1.5 s of white (full-band) Gaussian noise at -15 dBFS
// RMS: 0.18 dB over the threshold at 44.1 kHz, 0.23 dB at 48 kHz.
bktest::Programme toneIntoWhiteNoise(int rate)
{
    bktest::Programme p(rate, 1);
    p.sine(997.0, 1.0, 0.0);
    std::mt19937 random(3);
    std::normal_distribution<double> gauss(0.0, bktest::dbToAmplitude(-15.0));
    auto& x = p.channels()[0];
    for (int i = 0; i < 3 * rate / 2; ++i)
        x.push_back(static_cast<float>(gauss(random)));
    return p;
}

struct ToneIntoNoiseCase : mivotest::NamedCase {
    std::string programmeName;
    bktest::Programme (*build)(int rate);
    int rate;
    LoudnessLimiterProfile profile;
    int driveDb;   // how far the gain takes the source's true peak over the profile's ceiling
};

// The programme and the analysis pass's measurement of it, built once per programme and rate.
struct Analysed {
    bktest::Programme programme{0, 1};
    bkloudness::LoudnessMeasurement measurement;
    std::unique_ptr<bkloudness::LoudnessMeter> meter;   // owns measurement.blocks
};

const Analysed& analysed(const ToneIntoNoiseCase& c)
{
    static std::map<std::pair<std::string, int>, Analysed> cache;
    Analysed& a = cache[{c.programmeName, c.rate}];
    if (a.meter)
        return a;
    a.programme = c.build(c.rate);
    a.meter = std::make_unique<bkloudness::LoudnessMeter>();
    a.meter->prepare(*bkloudness::makeProcessorFormat({static_cast<float>(c.rate), 1}));
    const std::vector<float>& x = a.programme.channels()[0];
    for (size_t done = 0; done < x.size(); done += static_cast<size_t>(c.rate)) {
        const float* channels[1] = {x.data() + done};
        a.meter->process(channels, static_cast<int>(std::min(x.size() - done, static_cast<size_t>(c.rate))));
    }
    a.measurement = a.meter->measure();
    return a;
}

class CeilingAfterAFullScaleTone : public testing::TestWithParam<ToneIntoNoiseCase> {};

TEST_P(CeilingAfterAFullScaleTone, HoldsTheThresholdByAnIdealReconstructionAtEveryDepth)
{
    const ToneIntoNoiseCase& c = GetParam();
    const Analysed& a = analysed(c);
    const bkloudness::LimiterProfile profile = bkloudness::limiterProfile(c.profile);
    const double profileCeiling = thresholdDbtp - profile.marginDb;
    const double gainDb = profileCeiling + c.driveDb - bkloudness::amplitudeToDb(a.measurement.truePeak[0]);
    const double ceiling = profileCeiling - bkloudness::programmeMarginDb(a.measurement, gainDb, profileCeiling, thresholdDbtp);

    const int latency = bktest::expectedLatency(c.rate);
    bkloudness::TruePeakLimiter limiter;
    ASSERT_TRUE(limiter.prepare(c.rate, 1, c.rate, latency));
    limiter.start(bkloudness::dbToAmplitude(ceiling), profile);
    std::vector<float> input = a.programme.channels()[0];
    input.insert(input.end(), static_cast<size_t>(latency), 0.0f);
    std::vector<float> output(input.size());
    for (size_t done = 0; done < input.size(); done += static_cast<size_t>(c.rate)) {
        const float* in[1] = {input.data() + done};
        float* out[1] = {output.data() + done};
        limiter.process(in, static_cast<int>(std::min(input.size() - done, static_cast<size_t>(c.rate))),
                        static_cast<float>(bkloudness::dbToAmplitude(gainDb)), out);
    }
    output.erase(output.begin(), output.begin() + latency);
    const double idealDbtp = bktest::amplitudeToDb(bktest::idealTruePeak(output));
    std::printf("[ tone into noise ] %-42s limiting %6.2f dB, ceiling %7.3f, ideal true peak %+.3f dB against the threshold\n",
                c.name.c_str(), bkloudness::amplitudeToDb(limiter.lowestGain()), ceiling, idealDbtp - thresholdDbtp);
    EXPECT_LE(idealDbtp, thresholdDbtp);
    if (c.driveDb > 0) {
        EXPECT_LT(bkloudness::amplitudeToDb(limiter.lowestGain()), -c.driveDb + 0.5) << "the limiter should take the tone's peak down";
    }
}

std::vector<ToneIntoNoiseCase> toneIntoNoiseCases()
{
    const std::pair<std::string, bktest::Programme (*)(int)> programmes[] = {{"ToneIntoPinkNoise", toneIntoPinkNoise},
                                                                              {"ToneIntoWhiteNoise", toneIntoWhiteNoise}};
    std::vector<ToneIntoNoiseCase> cases;
    for (const auto& [name, build] : programmes)
        for (int rate : {44100, 48000, 96000})
            for (LoudnessLimiterProfile profile : {LoudnessLimiterProfile::LinearPcm, LoudnessLimiterProfile::Ac3Protect})
                for (int drive = 0; drive <= 30; ++drive)
                    cases.push_back({{name + "_Drive" + std::to_string(drive) + "dB_" + std::to_string(rate) +
                                      (profile == LoudnessLimiterProfile::LinearPcm ? "_LinearPcm" : "_Ac3Protect")},
                                     name, build, rate, profile, drive});
    if (bktest::wholeTablesHere)
        return cases;
    // Under the sanitizers a row costs about a second (the limiter and an ideal reconstruction of
    // 2.5-4 s of audio): every ninth, which rotates through the drives of each programme, rate and
    // profile (31 drives a group), 42 rows.
    std::vector<ToneIntoNoiseCase> kept;
    for (size_t row = 0; row < cases.size(); row += 9)
        kept.push_back(std::move(cases[row]));
    return kept;
}

INSTANTIATE_TEST_SUITE_P(Programmes, CeilingAfterAFullScaleTone, testing::ValuesIn(toneIntoNoiseCases()), mivotest::CaseName());

} // namespace
