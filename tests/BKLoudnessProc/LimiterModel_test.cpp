// The model the correction plan runs over the analysis record, against a plain limiter that works
// sample by sample on the programme itself: the loudness each takes away at the same gain and
// ceiling, for short programmes pulled 1 to 12 dB into limiting with both profiles. The plain
// limiter is checked first against TruePeakLimiter, so that it is the limiter the model stands for.
// Then the output the model predicts for impulsive programmes (clicks, crackle, percussion, popped
// speech) driven up to 30 dB into TruePeakLimiter.
#include "AnalysedProgramme.h"
#include "ContentTable.h"
#include "EdgeProgrammes.h"
#include "Ebur128Reference.h"
#include "ImpulsiveProgrammes.h"
#include "InterSamplePeakDetector.h"
#include "LimiterProfile.h"
#include "NamedCase.h"
#include "RealLimiter.h"
#include "SanitizedSample.h"
#include "TruePeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using bktest::Channels;
using bktest::realLimiter;

// Every interval's reading of the gained programme (the highest over the channels), as the
// limiter's detector gives it, for intervals -reach .. frames - 1 (silence before the programme).
std::vector<float> intervalReadings(const Channels& gained, int reach)
{
    bkloudness::InterSamplePeakDetector detector;
    detector.prepare();
    const auto frames = static_cast<int64_t>(gained[0].size());
    const int before = detector.reachBefore() + reach, after = detector.reachAfter();
    std::vector<float> readings(static_cast<size_t>(frames + reach), 0.0f);
    for (const auto& channel : gained) {
        std::vector<float> padded(static_cast<size_t>(before), 0.0f);
        padded.insert(padded.end(), channel.begin(), channel.end());
        padded.insert(padded.end(), static_cast<size_t>(after + bkloudness::InterSamplePeakDetector::maxIntervals), 0.0f);
        for (int64_t first = 0; first < frames + reach; first += bkloudness::InterSamplePeakDetector::maxIntervals) {
            const int n = static_cast<int>(std::min<int64_t>(bkloudness::InterSamplePeakDetector::maxIntervals, frames + reach - first));
            detector.accumulate(padded.data() + detector.reachBefore() + first, n, readings.data() + first);
        }
    }
    return readings;
}

// The limiter, plainly: every frame takes the lowest requirement of the intervals from holdRadius
// behind it to holdRadius + attack - 1 ahead, holds it for the profile's hold, releases towards
// unity (more slowly in dB below 12 dB of limiting), and the result is averaged over the attack.
Channels plainLimiter(const Channels& input, int rate, double gainDb, double ceilingDbtp, const bkloudness::LimiterProfile& profile,
                      int attackFrames)
{
    constexpr int holdRadius = bkloudness::TruePeakLimiter::holdRadius;
    const auto gain = static_cast<float>(bktest::dbToAmplitude(gainDb));
    const auto ceiling = static_cast<float>(bktest::dbToAmplitude(ceilingDbtp));
    Channels gained = input;
    for (auto& channel : gained)
        for (float& v : channel)
            v *= gain;
    // The readings of the silence before the programme ring ahead of a loud start as far as the
    // detector reaches.
    bkloudness::InterSamplePeakDetector detector;
    detector.prepare();
    const int reach = detector.reachAfter();
    const std::vector<float> readings = intervalReadings(gained, reach);
    const auto frames = static_cast<int64_t>(input[0].size());
    auto requirement = [&](int64_t interval) -> double {
        if (interval < -reach || interval >= frames)
            return 1.0;
        const float reading = readings[static_cast<size_t>(interval + reach)];
        return reading > ceiling ? static_cast<double>(ceiling / reading) : 1.0;
    };
    const double release = 1.0 - std::exp(-1.0 / (profile.releaseMs * 1e-3 * rate));
    const int holdFrames = static_cast<int>(std::lround(profile.holdMs * 1e-3 * rate));
    double held = 1.0;
    int holdLeft = 0;
    std::vector<double> deficits(static_cast<size_t>(attackFrames), 0.0);
    Channels output = gained;
    // The first frame whose window reaches the first reading.
    const int64_t start = -(reach + holdRadius + attackFrames - 1);
    for (int64_t frame = start; frame < frames; ++frame) {
        double lowest = 1.0;
        for (int64_t k = frame - holdRadius; k <= frame + holdRadius + attackFrames - 1; ++k)
            lowest = std::min(lowest, requirement(k));
        if (lowest < held) {
            held = lowest;
            holdLeft = holdFrames;
        } else if (holdLeft > 0) {
            --holdLeft;
        } else {
            // Linear towards unity, but deeper than 12 dB (a gain of 0.25) rising by no more, in
            // dB, than the linear release does at 12 dB: 3 times the coefficient per frame.
            held = std::min({lowest, held + (1.0 - held) * release, held * (1.0 + 3.0 * release)});
            if (1.0 - held < 1e-7)
                held = 1.0;
        }
        deficits[static_cast<size_t>((frame - start) % attackFrames)] = 1.0 - held;
        double sum = 0.0;
        for (double d : deficits)
            sum += d;
        const double envelope = std::min(1.0, 1.0 - sum / attackFrames);
        if (frame >= 0)
            for (auto& channel : output)
                channel[static_cast<size_t>(frame)] = static_cast<float>(envelope * channel[static_cast<size_t>(frame)]);
    }
    return output;
}

struct ModelCase : mivotest::NamedCase {
    bktest::Programme (*build)(int rate);
    double pullDb;   // how far the gain takes the programme's highest reading above the ceiling
    LoudnessLimiterProfile profile;
    double toleranceLu;
};

class LimiterModelAgainstPlainLimiter : public testing::TestWithParam<ModelCase> {};

TEST_P(LimiterModelAgainstPlainLimiter, TakesAwayTheLoudnessThePlainLimiterTakes)
{
    constexpr int rate = 48000;
    constexpr double ceilingDbtp = -2.0;
    const ModelCase& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    const Channels& input = programme.channels();
    bktest::AnalysedProgramme analysed(input, rate);
    const bkloudness::LimiterProfile profile = bkloudness::limiterProfile(c.profile);

    const std::vector<float> unity = intervalReadings(input, 0);
    const double peakDb = bktest::amplitudeToDb(*std::max_element(unity.begin(), unity.end()));
    const double gainDb = ceilingDbtp + c.pullDb - peakDb;

    const double sourceLufs = bktest::readWithEbur128(input, rate).integratedLufs;
    const Channels plain = plainLimiter(input, rate, gainDb, ceilingDbtp, profile, analysed.attackFrames);
    const double plainLoss = sourceLufs + gainDb - bktest::readWithEbur128(plain, rate).integratedLufs;
    const Channels real = realLimiter(input, rate, analysed.format.latencyFrames, gainDb, ceilingDbtp, profile);
    const double realLoss = sourceLufs + gainDb - bktest::readWithEbur128(real, rate).integratedLufs;
    ASSERT_NEAR(plainLoss, realLoss, 0.005) << "the plain limiter should be the limiter";

    const double unlimited = analysed.model.run(analysed.record, 0.0, std::numeric_limits<double>::infinity(), profile).lufs;
    const bkloudness::LimiterModel::Result limited = analysed.model.run(analysed.record, gainDb, ceilingDbtp, profile);
    const double modelLoss = unlimited + gainDb - limited.lufs;
    std::printf("[ model ] %-34s gain %6.2f dB  loss: plain %6.3f  limiter %6.3f  model %6.3f (%+.3f)\n", c.name.c_str(), gainDb, plainLoss,
                realLoss, modelLoss, modelLoss - plainLoss);
    EXPECT_TRUE(limited.limited);
    EXPECT_GT(plainLoss, 0.0);
    EXPECT_NEAR(modelLoss, plainLoss, c.toleranceLu) << "gain " << gainDb << " dB";
}

std::vector<ModelCase> modelCases()
{
    struct Source {
        std::string name;
        bktest::Programme (*build)(int);
    };
    const Source sources[] = {{"SpeechWithBed", bktest::speechWithBed}, {"DynamicMusic", bktest::dynamicMusic},
                              {"ClippedMaster", bktest::clippedMaster}, {"VoicedSpeech", bktest::voicedSpeech}};
    std::vector<ModelCase> cases;
    for (const Source& source : sources)
        for (double pull : {1.0, 6.0, 12.0, 24.0})
            for (LoudnessLimiterProfile profile : {LoudnessLimiterProfile::LinearPcm, LoudnessLimiterProfile::Ac3Protect}) {
                const bool linear = profile == LoudnessLimiterProfile::LinearPcm;
                // 24 dB deep, the release below 12 dB of limiting rises as the model has it.
                const double tolerance = pull <= 6.0 ? 0.1 : 0.2;
                cases.push_back({{source.name + "_Pull" + std::to_string(static_cast<int>(pull)) + "dB_" + (linear ? "LinearPcm" : "Ac3Protect")},
                                 source.build,
                                 pull,
                                 profile,
                                 tolerance});
            }
    return bktest::rowsThatRunHere(std::move(cases));
}

INSTANTIATE_TEST_SUITE_P(Programmes, LimiterModelAgainstPlainLimiter, testing::ValuesIn(modelCases()), mivotest::CaseName());

struct ImpulsiveCase : mivotest::NamedCase {
    std::function<bktest::Programme(int rate)> build;
    double pullDb;   // how far the gain takes the programme's highest reading above the profile's ceiling
    LoudnessLimiterProfile profile;
};

class LimiterModelOnImpulsiveProgrammes : public testing::TestWithParam<ImpulsiveCase> {};

// Clicks, crackle, percussion and pops hold much of their loudness in the few samples the limiter
// pulls down hardest. The output the model predicts, on the scale the plan works on (the source's
// measured loudness plus the modelled change), against TruePeakLimiter's output at the same gain
// and ceiling (the plan's, with the programme's margin) read by libebur128, driven 0 to 30 dB
// into the limiter.
TEST_P(LimiterModelOnImpulsiveProgrammes, PredictsTheLimitedOutput)
{
    constexpr int rate = 48000;
    constexpr double thresholdDbtp = -2.0;
    const ImpulsiveCase& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    const Channels& input = programme.channels();
    bktest::AnalysedProgramme analysed(input, rate);
    const bkloudness::LimiterProfile profile = bkloudness::limiterProfile(c.profile);
    const double profileCeiling = thresholdDbtp - profile.marginDb;

    const std::vector<float> unity = intervalReadings(input, 0);
    const double peakDb = bktest::amplitudeToDb(*std::max_element(unity.begin(), unity.end()));
    const double gainDb = profileCeiling + c.pullDb - peakDb;
    const double ceilingDbtp = profileCeiling - bkloudness::programmeMarginDb(analysed.source, gainDb, profileCeiling, thresholdDbtp);

    const double unlimited = analysed.model.run(analysed.record, 0.0, std::numeric_limits<double>::infinity(), profile).lufs;
    const double predicted = analysed.model.run(analysed.record, gainDb, ceilingDbtp, profile).lufs - unlimited + analysed.source.integrated.lufs;
    const Channels real = realLimiter(input, rate, analysed.format.latencyFrames, gainDb, ceilingDbtp, profile);
    const double measured = bktest::readWithEbur128(real, rate).integratedLufs;
    std::printf("[ model ] %-38s gain %6.2f dB  predicted %8.3f  real %8.3f (%+.3f)\n", c.name.c_str(), gainDb, predicted, measured,
                predicted - measured);
    ASSERT_TRUE(std::isfinite(measured));
    EXPECT_NEAR(predicted, measured, 0.5) << "gain " << gainDb << " dB, ceiling " << ceilingDbtp << " dBTP";
}

std::vector<ImpulsiveCase> impulsiveCases()
{
    std::vector<ImpulsiveCase> cases;
    for (const bktest::NamedImpulsiveProgramme& source : bktest::impulsiveProgrammes())
        for (double pull : {0.0, 10.0, 20.0, 30.0})
            for (LoudnessLimiterProfile profile : {LoudnessLimiterProfile::LinearPcm, LoudnessLimiterProfile::Ac3Protect}) {
                const bool linear = profile == LoudnessLimiterProfile::LinearPcm;
                cases.push_back({{source.name + "_Pull" + std::to_string(static_cast<int>(pull)) + "dB_" + (linear ? "LinearPcm" : "Ac3Protect")},
                                 source.build,
                                 pull,
                                 profile});
            }
    return bktest::rowsThatRunHere(std::move(cases));
}

INSTANTIATE_TEST_SUITE_P(Programmes, LimiterModelOnImpulsiveProgrammes, testing::ValuesIn(impulsiveCases()), mivotest::CaseName());

// Below the ceiling the model reads the programme as the meter does, and says the limiter is idle.
TEST(LimiterModel, UnlimitedProgrammeKeepsItsLoudness)
{
    constexpr int rate = 48000;
    const bktest::Programme programme = bktest::dynamicMusic(rate);
    bktest::AnalysedProgramme analysed(programme.channels(), rate);
    const bkloudness::LimiterProfile profile = bkloudness::limiterProfile(LoudnessLimiterProfile::Ac3Protect);
    const bkloudness::LimiterModel::Result unlimited =
        analysed.model.run(analysed.record, 0.0, std::numeric_limits<double>::infinity(), profile);
    EXPECT_FALSE(unlimited.limited);
    EXPECT_NEAR(unlimited.lufs, analysed.source.integrated.lufs, 0.01);
    double peak = 0.0;
    for (int c = 0; c < analysed.source.channels; ++c)
        peak = std::max(peak, analysed.source.truePeak[c]);
    // A gain that leaves the peaks 0.5 dB below a -1 dBTP ceiling.
    const double gainDb = -1.5 - bktest::amplitudeToDb(peak);
    const bkloudness::LimiterModel::Result raised = analysed.model.run(analysed.record, gainDb, -1.0, profile);
    EXPECT_FALSE(raised.limited);
    EXPECT_NEAR(raised.lufs, unlimited.lufs + gainDb, 0.01);
    EXPECT_TRUE(std::isnan(raised.unlimitedLufs)) << "read only where asked for";
}

// The plan reads the record's unlimited loudness in its first run of the model, whatever gain and
// ceiling that run has: it must be the reading of a run of its own at unity gain without a ceiling.
TEST(LimiterModel, ReadsTheUnlimitedLoudnessInTheSamePass)
{
    constexpr int rate = 48000;
    for (const bktest::Programme& programme : {bktest::dynamicMusic(rate), bktest::clippedMaster(rate), bktest::voicedSpeech(rate)}) {
        bktest::AnalysedProgramme analysed(programme.channels(), rate);
        const bkloudness::LimiterProfile profile = bkloudness::limiterProfile(LoudnessLimiterProfile::LinearPcm);
        const double own = analysed.model.run(analysed.record, 0.0, std::numeric_limits<double>::infinity(), profile).lufs;
        for (double gainDb : {-6.0, 0.0, 12.0, 30.0}) {
            const bkloudness::LimiterModel::Result r = analysed.model.run(analysed.record, gainDb, -1.0, profile, true);
            EXPECT_NEAR(r.unlimitedLufs, own, 1e-9) << "gain " << gainDb << " dB";
            // And the run's own reading is the one it gives when not asked.
            EXPECT_EQ(r.lufs, analysed.model.run(analysed.record, gainDb, -1.0, profile).lufs);
        }
    }
}

} // namespace
