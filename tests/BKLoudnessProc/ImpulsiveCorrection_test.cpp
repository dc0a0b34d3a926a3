// Impulsive programmes corrected through the public interface: what the analysis pass promises
// holds. Either the plan says at analysis that the target is out of reach, or the corrected output
// lands on it, as libebur128 reads it.
#include "Ebur128Reference.h"
#include "ImpulsiveProgrammes.h"
#include "NamedCase.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using bktest::Channels;
using bktest::ProcessorDriver;

struct ImpulsiveTarget : mivotest::NamedCase {
    std::function<bktest::Programme(int rate)> build;
    double targetLufs;
    double thresholdDbtp;
    int32_t profile;
};

class ImpulsiveCorrection : public testing::TestWithParam<ImpulsiveTarget> {};

TEST_P(ImpulsiveCorrection, ReachesTheTargetOrSaysSoAtAnalysis)
{
    constexpr int rate = 48000;
    const ImpulsiveTarget& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = static_cast<float>(c.targetLufs);
    settings.truePeakThresholdDbtp = static_cast<float>(c.thresholdDbtp);
    settings.limiterProfile = c.profile;

    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, programme.channelCount(), settings), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), rate);
    const LoudnessResults analysis = driver.results(1);
    const bool unreachable = (analysis.warningBits & LoudnessWarningTargetUnreachable) != 0;
    const Channels corrected = driver.correct(programme.channels(), rate);
    const double outputLufs = bktest::readWithEbur128(corrected, rate).integratedLufs;
    std::printf("[ impulsive ] %-44s source %7.2f gain %6.2f  output %8.3f (%+.3f)%s\n", c.name.c_str(), analysis.integratedLufs,
                analysis.correctionGainDb, outputLufs, outputLufs - c.targetLufs, unreachable ? "  unreachable" : "");
    if (!unreachable) {
        EXPECT_NEAR(outputLufs, c.targetLufs, 0.5) << "gain " << analysis.correctionGainDb << " dB, no warning at analysis";
    }
}

std::vector<ImpulsiveTarget> impulsiveTargets()
{
    const std::vector<bktest::NamedImpulsiveProgramme> sources = bktest::impulsiveProgrammes();
    std::vector<ImpulsiveTarget> cases;
    // One full-scale sample a second over a quiet 1 kHz tone: with the tone under the absolute gate
    // the clicks alone make the loudness; with it above, they add to it.
    cases.push_back({{"Clicks1PerSecondOverToneAtMinus76_Target30_Threshold12_LinearPcm"}, sources[0].build, -30.0, -12.0, 0});
    cases.push_back({{"Clicks1PerSecondOverToneAtMinus50_Target24_Threshold2_LinearPcm"}, sources[1].build, -24.0, -2.0, 0});
    for (const bktest::NamedImpulsiveProgramme& source : sources)
        for (double target : {-36.0, -27.0, -18.0})
            for (int32_t profile : {0, 1})
                cases.push_back({{source.name + "_Target" + std::to_string(static_cast<int>(-target)) + "_Threshold1_"
                                  + (profile == 0 ? "LinearPcm" : "Ac3Protect")},
                                 source.build,
                                 target,
                                 -1.0,
                                 profile});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programmes, ImpulsiveCorrection, testing::ValuesIn(impulsiveTargets()), mivotest::CaseName());

} // namespace
