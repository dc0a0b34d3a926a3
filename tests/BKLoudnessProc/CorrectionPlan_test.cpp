// The correction plan over the analysis record and the limiter model: targets beyond what the
// limiter can give at both profiles, a full-scale tone that more gain cannot make louder, and the
// bounds that cut the search.
#include "AnalysedProgramme.h"
#include "CorrectionPlan.h"
#include "EdgeProgrammes.h"
#include "GainSearch.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

using bkloudness::CorrectionSettings;

// The modelled output's loudness at a gain, with the ceiling the plan gives that gain.
double modelledLufs(bktest::AnalysedProgramme& a, const CorrectionSettings& settings, double gainDb)
{
    const double profileCeiling = settings.thresholdDbtp - bkloudness::limiterProfile(settings.profile).marginDb;
    const double ceiling = profileCeiling - bkloudness::programmeMarginDb(a.source, gainDb, profileCeiling, settings.thresholdDbtp);
    const bkloudness::LimiterProfile profile = bkloudness::limiterProfile(settings.profile);
    const double unlimited = a.model.run(a.record, 0.0, std::numeric_limits<double>::infinity(), profile).lufs;
    // On the scale of the source measurement, as the plan's goal is.
    return a.model.run(a.record, gainDb, ceiling, profile).lufs - unlimited + a.source.integrated.lufs;
}

struct UnreachableCase : mivotest::NamedCase {
    bktest::Programme (*build)(int rate);
    LoudnessLimiterProfile profile;
    double targetLufs;
};

class PlanBeyondTheLimiter : public testing::TestWithParam<UnreachableCase> {};

// The target lies beyond the loudest output the limiter gives within 20 dB above the gain that
// ignores it. The plan takes the least gain that comes within 0.1 LU of that loudest output (on a
// 0.1 dB scan here), not the open-loop gain that leaves the output several LU quieter.
TEST_P(PlanBeyondTheLimiter, TakesTheLeastGainNearTheLoudestOutput)
{
    constexpr int rate = 48000;
    const UnreachableCase& c = GetParam();
    bktest::AnalysedProgramme analysed(c.build(rate).channels(), rate);
    CorrectionSettings settings;
    settings.targetLufs = c.targetLufs;
    settings.thresholdDbtp = -1.0;
    settings.profile = c.profile;
    const bkloudness::CorrectionPlan plan = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());

    const double openLoop = c.targetLufs - analysed.source.integrated.lufs;
    double loudest = -std::numeric_limits<double>::infinity();
    for (double gain = openLoop; gain <= openLoop + bkloudness::largestMakeUpDb + 1e-9; gain += 0.1)
        loudest = std::max(loudest, modelledLufs(analysed, settings, gain));
    ASSERT_LT(loudest, c.targetLufs - 0.5) << "the case needs a target out of the limiter's reach";

    const double planned = modelledLufs(analysed, settings, plan.gainDb);
    EXPECT_GE(planned, loudest - bkloudness::edgeToleranceLu - 0.02) << "gain " << plan.gainDb;
    EXPECT_LE(planned, loudest + 0.02);
    // Least: a gain 0.2 dB lower falls short of it, unless that is below the open-loop gain.
    if (plan.gainDb - 0.2 >= openLoop) {
        EXPECT_LT(modelledLufs(analysed, settings, plan.gainDb - 0.2), loudest - bkloudness::edgeToleranceLu + 0.02);
    }
    EXPECT_GT(plan.gainDb, openLoop + 1.0) << "the limiter takes more than 1 dB at the open-loop gain";
    // As before: the plan raises no warning of its own; the corrected output's miss is reported.
    EXPECT_EQ(plan.warningBits, 0u);
}

INSTANTIATE_TEST_SUITE_P(Programmes, PlanBeyondTheLimiter,
                         testing::Values(UnreachableCase{{"VoicedSpeech_Ac3Protect"}, bktest::voicedSpeech, LoudnessLimiterProfile::Ac3Protect, -7.0},
                                         UnreachableCase{{"VoicedSpeech_LinearPcm"}, bktest::voicedSpeech, LoudnessLimiterProfile::LinearPcm, 0.0},
                                         UnreachableCase{{"HighBursts_Ac3Protect"}, bktest::highBursts, LoudnessLimiterProfile::Ac3Protect, -7.0},
                                         UnreachableCase{{"HighBursts_LinearPcm"}, bktest::highBursts, LoudnessLimiterProfile::LinearPcm, -2.0}),
                         mivotest::CaseName());

class PlanOnAFullScaleTone : public testing::TestWithParam<LoudnessLimiterProfile> {};

// A full-scale 997 Hz tone (-3 LUFS) asked for 0 LUFS: its limited loudness does not grow with
// the gain, so the plan adds nothing to the 3 dB that ignore the limiter.
TEST_P(PlanOnAFullScaleTone, AddsNoUselessDrive)
{
    constexpr int rate = 48000;
    bktest::Programme tone(rate, 1);
    tone.sine(997.0, 2.0, 0.0);
    bktest::AnalysedProgramme analysed(tone.channels(), rate);
    CorrectionSettings settings;
    settings.targetLufs = 0.0;
    settings.profile = GetParam();
    const bkloudness::CorrectionPlan plan = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
    EXPECT_NEAR(plan.gainDb, -analysed.source.integrated.lufs, bkloudness::gainResolutionDb);
    EXPECT_NEAR(plan.gainDb, 3.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Profiles, PlanOnAFullScaleTone, testing::Values(LoudnessLimiterProfile::LinearPcm, LoudnessLimiterProfile::Ac3Protect),
                         [](const testing::TestParamInfo<LoudnessLimiterProfile>& info) {
                             return info.param == LoudnessLimiterProfile::LinearPcm ? std::string("LinearPcm") : std::string("Ac3Protect");
                         });

// Max Boost cuts the search: the gain stays within it, near the loudest output below it, and where
// only a gain beyond it would reach the target, the plan says the target is out of reach.
TEST(PlanWithinMaxBoost, StaysWithinTheBoundAndWarnsWhereOnlyMoreWouldReach)
{
    constexpr int rate = 48000;
    bktest::AnalysedProgramme analysed(bktest::voicedSpeech(rate).channels(), rate);
    CorrectionSettings settings;
    settings.profile = LoudnessLimiterProfile::Ac3Protect;
    // -11 LUFS takes about 16 dB, well within the limiter's reach.
    settings.targetLufs = -11.0;
    const bkloudness::CorrectionPlan free = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
    ASSERT_GT(free.gainDb, 14.0);
    EXPECT_EQ(free.warningBits, 0u);

    settings.maxBoostDb = 12.0;
    const bkloudness::CorrectionPlan bounded = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
    EXPECT_LE(bounded.gainDb, 12.0);
    double loudest = -std::numeric_limits<double>::infinity();
    const double openLoop = settings.targetLufs - analysed.source.integrated.lufs;
    for (double gain = openLoop; gain <= 12.0 + 1e-9; gain += 0.1)
        loudest = std::max(loudest, modelledLufs(analysed, settings, gain));
    EXPECT_GE(modelledLufs(analysed, settings, bounded.gainDb), loudest - bkloudness::edgeToleranceLu - 0.02);
    EXPECT_EQ(bounded.warningBits, LoudnessWarningTargetUnreachable);
}

} // namespace
