// The correction plan over the analysis record and the limiter model: targets beyond what the
// limiter can give at both profiles, a full-scale tone that more gain cannot make louder, the
// bounds that cut the search, target sweeps over programmes whose limited loudness is not monotone
// in the gain, and a plan that ends on a programme that used to hang it.
#include "AnalysedProgramme.h"
#include "CorrectionPlan.h"
#include "DeepDriveProgrammes.h"
#include "DialogueProgrammes.h"
#include "EdgeProgrammes.h"
#include "GainSearch.h"
#include "NamedCase.h"
#include "PlanAgainstRealLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using bkloudness::CorrectionSettings;

// The library's header and README state the plan's bound of model runs.
static_assert(bkloudness::largestPlanRuns == 121, "the stated bound of model runs per plan");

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

// The target lies beyond the loudest output the limiter gives within the range searched, or beyond
// where more drive still buys loudness. The plan takes the least gain that gives the loudest output
// that more drive still bought (on a 0.1 dB scan here, a gain counting where its output lies at
// least plateauSlopeLuPerDb above the output 1 dB lower), not the open-loop gain that leaves the
// output several LU quieter, nor the top of the range that only flattens the programme further.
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

    double loudest = -std::numeric_limits<double>::infinity(), bought = loudest;
    const double profileCeiling = settings.thresholdDbtp - bkloudness::limiterProfile(settings.profile).marginDb;
    const double limitStart = profileCeiling - bktest::amplitudeToDb(*std::max_element(analysed.source.truePeak, analysed.source.truePeak + analysed.source.channels));
    // These programmes stop climbing well within the 30 dB the range always holds: the plan's range
    // ends there, and the scan covers it.
    ASSERT_LE(plan.gainDb, limitStart + bkloudness::wholeScanDb);
    for (double gain = limitStart; gain <= limitStart + bkloudness::wholeScanDb + 1e-9; gain += 0.1) {
        const double lufs = modelledLufs(analysed, settings, gain);
        loudest = std::max(loudest, lufs);
        if (gain - 1.0 < limitStart || lufs >= modelledLufs(analysed, settings, gain - 1.0) + bkloudness::plateauSlopeLuPerDb)
            bought = std::max(bought, lufs);
    }
    ASSERT_LT(bought, c.targetLufs - 0.5) << "the case needs a target out of the limiter's reach";

    const double planned = modelledLufs(analysed, settings, plan.gainDb);
    // The plan's 1 dB grid may see a little less of the climb than the 0.1 dB scan (under
    // plateauSlopeLuPerDb per dB over at most a step).
    EXPECT_GE(planned, bought - bkloudness::plateauSlopeLuPerDb - 0.04) << "gain " << plan.gainDb;
    EXPECT_LE(planned, loudest + 0.02);
    // Least: a gain 0.2 dB lower falls short of its output.
    EXPECT_LT(modelledLufs(analysed, settings, plan.gainDb - 0.2), planned + 0.01);
    // Where it stops, more drive buys little.
    EXPECT_LT(modelledLufs(analysed, settings, plan.gainDb + 1.0), planned + bkloudness::plateauSlopeLuPerDb + 0.01) << "gain " << plan.gainDb;
    // The plan aims below the target: it says so at analysis.
    EXPECT_EQ(plan.warningBits, LoudnessWarningTargetUnreachable);
}

INSTANTIATE_TEST_SUITE_P(Programmes, PlanBeyondTheLimiter,
                         testing::Values(UnreachableCase{{"VoicedSpeech_Ac3Protect"}, bktest::voicedSpeech, LoudnessLimiterProfile::Ac3Protect, -7.0},
                                         UnreachableCase{{"VoicedSpeech_LinearPcm"}, bktest::voicedSpeech, LoudnessLimiterProfile::LinearPcm, 0.0},
                                         UnreachableCase{{"HighBursts_Ac3Protect"}, bktest::highBursts, LoudnessLimiterProfile::Ac3Protect, -7.0},
                                         UnreachableCase{{"HighBursts_LinearPcm"}, bktest::highBursts, LoudnessLimiterProfile::LinearPcm, -2.0}),
                         mivotest::CaseName());

class PlanOnAFullScaleTone : public testing::TestWithParam<LoudnessLimiterProfile> {};

// A full-scale 997 Hz tone (-3 LUFS) asked for 0 LUFS: its limited loudness does not grow with
// the gain, so the loudest output is where the limiter starts acting, and the plan takes that gain
// (not the 3 dB that ignore the limiter, 4 dB into it for nothing).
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
    const double profileCeiling = settings.thresholdDbtp - bkloudness::limiterProfile(settings.profile).marginDb;
    const double limitStart = profileCeiling - bktest::amplitudeToDb(analysed.source.truePeak[0]);
    EXPECT_NEAR(plan.gainDb, limitStart, 0.1);
    EXPECT_LE(plan.gainDb, limitStart + bkloudness::gainResolutionDb);
    EXPECT_EQ(plan.warningBits, LoudnessWarningTargetUnreachable);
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
    // -12 LUFS takes about 11.6 dB, within the limiter's reach (its plateau starts near -11.5).
    settings.targetLufs = -12.0;
    const bkloudness::CorrectionPlan free = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
    ASSERT_GT(free.gainDb, 11.0);
    EXPECT_EQ(free.warningBits, 0u);

    settings.maxBoostDb = 10.0;
    const bkloudness::CorrectionPlan bounded = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
    EXPECT_LE(bounded.gainDb, 10.0);
    double loudest = -std::numeric_limits<double>::infinity();
    const double openLoop = settings.targetLufs - analysed.source.integrated.lufs;
    for (double gain = openLoop; gain <= 10.0 + 1e-9; gain += 0.1)
        loudest = std::max(loudest, modelledLufs(analysed, settings, gain));
    EXPECT_GE(modelledLufs(analysed, settings, bounded.gainDb), loudest - 0.02);
    EXPECT_EQ(bounded.warningBits, LoudnessWarningTargetUnreachable);
}

struct SweepCase : mivotest::NamedCase {
    bktest::Programme (*build)(int rate);
    LoudnessLimiterProfile profile;
    double thresholdDbtp;
    double firstTargetLufs;
    double lastTargetLufs;
    // How far the real limiter's output may lie from the model's where the plan stops.
    double modelAgreementLu = bktest::modelAgreementLu;
};

class PlanTargetSweep : public testing::TestWithParam<SweepCase> {};

// Targets in 0.5 LU steps over programmes whose limited loudness is not monotone in the gain (and
// the edge programmes, and programmes that take more than 30 dB of drive): the modelled output
// never falls as the target rises; the plan says the target is unreachable exactly where its
// output misses it by more than unreachableToleranceLu, and once it says so it says so for every
// louder target; and every plan ends within its bound of model runs. Then, on targets just over the
// loudest output the plan gives (0.05 and 0.2 LU: one real correction, at that output's gain), the
// warning against the real correction's output (PlanStop checks more targets around it).
TEST_P(PlanTargetSweep, OutputNeverFallsAndUnreachableMeansOneThing)
{
    constexpr int rate = 48000;
    const SweepCase& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    bktest::AnalysedProgramme analysed(programme.channels(), rate);
    CorrectionSettings settings;
    settings.thresholdDbtp = c.thresholdDbtp;
    settings.profile = c.profile;
    double previous = -std::numeric_limits<double>::infinity(), loudest = previous;
    bool unreachable = false;
    const int targets = static_cast<int>(std::lround((c.lastTargetLufs - c.firstTargetLufs) / 0.5)) + 1;
    for (int k = 0; k < targets; ++k) {
        settings.targetLufs = c.firstTargetLufs + 0.5 * k;
        const bkloudness::CorrectionPlan plan = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
        const double output = modelledLufs(analysed, settings, plan.gainDb);
        std::printf("[ plan ] %-28s target %6.2f gain %7.2f modelled %8.3f warnings 0x%x runs %d\n", c.name.c_str(), settings.targetLufs,
                    plan.gainDb, output, plan.warningBits, plan.modelRuns);
        EXPECT_LE(plan.modelRuns, bkloudness::largestPlanRuns) << "target " << settings.targetLufs;
        EXPECT_GE(output, previous - 0.01) << "target " << settings.targetLufs;
        // The plan's own reading of its output is the model's (up to how the record's unlimited
        // reading, which sets the model's scale, rounds).
        EXPECT_NEAR(plan.plannedLufs, output, 0.01) << "target " << settings.targetLufs;
        const bool warned = (plan.warningBits & LoudnessWarningTargetUnreachable) != 0;
        if (unreachable) {
            EXPECT_TRUE(warned) << "target " << settings.targetLufs << ": the warning came and went";
        }
        if (warned) {
            EXPECT_GT(std::abs(output - settings.targetLufs), bkloudness::unreachableToleranceLu) << "target " << settings.targetLufs;
            loudest = output;
        } else {
            EXPECT_LE(std::abs(output - settings.targetLufs), bkloudness::unreachableToleranceLu) << "target " << settings.targetLufs;
        }
        unreachable = unreachable || warned;
        previous = output;
    }
    ASSERT_TRUE(unreachable) << "the sweep crosses the edge of what the limiter gives";
    bktest::RealCorrection real(programme.channels(), analysed);
    for (double offset : {0.05, 0.2}) {
        settings.targetLufs = loudest + offset;
        const bkloudness::CorrectionPlan plan = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
        const double output = bktest::expectUnreachableWhereTheRealOutputMisses(real, settings, plan, c.modelAgreementLu);
        std::printf("[ near ] %-28s target %6.3f gain %7.2f modelled %8.3f real %8.3f warnings 0x%x\n", c.name.c_str(), settings.targetLufs,
                    plan.gainDb, plan.plannedLufs, output, plan.warningBits);
    }
}

// sineThenNoise: louder targets used to start the search higher and land 0.4-2.3 LU quieter
// (LinearPcm: -15.5 LUFS reached, -15 gave -15.9 and -14 gave -16.5; AC3: -16 gave -16.8 and
// -14.5 gave -17.8).
// The 21 kHz bursts: near where the plan stops, the real limiter gives 0.25-0.3 LU more than the
// model, which the plan goes by (0.2 LU more on the bursts' own plateau), so there a target 0.05-0.2
// LU over the plateau the model foresees is warned unreachable while the real output comes within
// 0.1 LU of it or passes it.
// The room dialogues: where the search was anchored at the open-loop gain, the plateau it found
// moved with the target's phase on its 1 dB grid: -8.5 LUFS gave -8.61 and -8 gave -9.21
// (RoomDialogue, LinearPcm), -9.5 gave -10.52 and -9 gave -11.23 (ShortRoomDialogue, AC3), -7
// gave -8.76 and -6.5 gave -9.41 (RoomCrackle, LinearPcm), -11 gave -11.59 and -10.5 gave -12.25
// (BreathyRoomCrackle, AC3).
INSTANTIATE_TEST_SUITE_P(
    Programmes, PlanTargetSweep,
    testing::Values(SweepCase{{"SineThenNoise_LinearPcm"}, bktest::sineThenNoise, LoudnessLimiterProfile::LinearPcm, -12.0, -17.0, -12.0},
                    SweepCase{{"SineThenNoise_Ac3Protect"}, bktest::sineThenNoise, LoudnessLimiterProfile::Ac3Protect, -12.0, -17.0, -12.0},
                    SweepCase{{"QuietPassages_LinearPcm"}, bktest::burstsBetweenQuietPassages, LoudnessLimiterProfile::LinearPcm, -1.0, -8.0, -2.0},
                    SweepCase{{"QuietPassages_Ac3Protect"}, bktest::burstsBetweenQuietPassages, LoudnessLimiterProfile::Ac3Protect, -1.0, -9.0, -3.0},
                    SweepCase{{"VoicedSpeech_LinearPcm"}, bktest::voicedSpeech, LoudnessLimiterProfile::LinearPcm, -1.0, -8.0, 0.0},
                    SweepCase{{"VoicedSpeech_Ac3Protect"}, bktest::voicedSpeech, LoudnessLimiterProfile::Ac3Protect, -1.0, -12.0, -6.0},
                    SweepCase{{"HighBursts_LinearPcm"}, bktest::highBursts, LoudnessLimiterProfile::LinearPcm, -1.0, -9.0, -2.0, 0.35},
                    SweepCase{{"HighBursts_Ac3Protect"}, bktest::highBursts, LoudnessLimiterProfile::Ac3Protect, -1.0, -12.0, -6.0, 0.35},
                    SweepCase{{"Dialogue_LinearPcm"}, bktest::twoVoiceDialogue, LoudnessLimiterProfile::LinearPcm, -1.0, -16.0, 0.0},
                    SweepCase{{"Dialogue_Ac3Protect"}, bktest::twoVoiceDialogue, LoudnessLimiterProfile::Ac3Protect, -1.0, -16.0, 0.0},
                    SweepCase{{"Crackle_LinearPcm"}, bktest::crackleOverDialogue, LoudnessLimiterProfile::LinearPcm, -1.0, -16.0, 0.0},
                    SweepCase{{"Crackle_Ac3Protect"}, bktest::crackleOverDialogue, LoudnessLimiterProfile::Ac3Protect, -1.0, -16.0, 0.0},
                    SweepCase{{"SweptDialogue_LinearPcm"}, bktest::sweptDialogue, LoudnessLimiterProfile::LinearPcm, -1.0, -16.0, 0.0},
                    SweepCase{{"SweptDialogue_Ac3Protect"}, bktest::sweptDialogue, LoudnessLimiterProfile::Ac3Protect, -1.0, -16.0, 0.0},
                    SweepCase{{"SweptCrackle_LinearPcm"}, bktest::sweptCrackleOverDialogue, LoudnessLimiterProfile::LinearPcm, -1.0, -16.0, 0.0},
                    SweepCase{{"SweptCrackle_Ac3Protect"}, bktest::sweptCrackleOverDialogue, LoudnessLimiterProfile::Ac3Protect, -1.0, -16.0, 0.0},
                    SweepCase{{"RoomDialogue_LinearPcm"}, bktest::sweptRoomDialogue<0>, LoudnessLimiterProfile::LinearPcm, -1.0, -16.0, 0.0},
                    SweepCase{{"RoomDialogue_Ac3Protect"}, bktest::sweptRoomDialogue<0>, LoudnessLimiterProfile::Ac3Protect, -1.0, -16.0, 0.0},
                    SweepCase{{"ShortRoomDialogue_LinearPcm"}, bktest::sweptRoomDialogue<1>, LoudnessLimiterProfile::LinearPcm, -1.0, -16.0, 0.0},
                    SweepCase{{"ShortRoomDialogue_Ac3Protect"}, bktest::sweptRoomDialogue<1>, LoudnessLimiterProfile::Ac3Protect, -1.0, -16.0, 0.0},
                    SweepCase{{"RoomCrackle_LinearPcm"}, bktest::sweptRoomDialogue<2>, LoudnessLimiterProfile::LinearPcm, -1.0, -16.0, 0.0},
                    SweepCase{{"RoomCrackle_Ac3Protect"}, bktest::sweptRoomDialogue<2>, LoudnessLimiterProfile::Ac3Protect, -1.0, -16.0, 0.0},
                    SweepCase{{"BreathyRoomCrackle_LinearPcm"}, bktest::sweptRoomDialogue<3>, LoudnessLimiterProfile::LinearPcm, -1.0, -16.0, 0.0},
                    SweepCase{{"BreathyRoomCrackle_Ac3Protect"}, bktest::sweptRoomDialogue<3>, LoudnessLimiterProfile::Ac3Protect, -1.0, -16.0, 0.0},
                    SweepCase{{"ToneClicks_LinearPcm"}, bktest::clicksOverQuietTone, LoudnessLimiterProfile::LinearPcm, -2.0, -22.0, -2.0},
                    SweepCase{{"ToneClicks_Ac3Protect"}, bktest::clicksOverQuietTone, LoudnessLimiterProfile::Ac3Protect, -2.0, -22.0, -4.0},
                    SweepCase{{"DialogueClicks_LinearPcm"}, bktest::clicksOverQuietDialogue, LoudnessLimiterProfile::LinearPcm, -2.0, -22.0, -8.0},
                    SweepCase{{"DialogueClicks_Ac3Protect"}, bktest::clicksOverQuietDialogue, LoudnessLimiterProfile::Ac3Protect, -2.0, -22.0, -10.0}),
    mivotest::CaseName());

// A 1 kHz tone at -76 LUFS (under the absolute gate) with one full-scale sample each second, asked
// for -59 and -60 LUFS under a -30 dBTP threshold with no boost: the model reads -inf where the
// clicks are limited into the gate, and the search used to loop for ever. It ends within its bound.
TEST(PlanOnClicksOverAToneUnderTheGate, EndsWithinTheBoundOfRuns)
{
    constexpr int rate = 48000;
    bktest::Programme programme = bktest::clicksOverAQuietTone(rate);
    bktest::AnalysedProgramme analysed(programme.channels(), rate);
    CorrectionSettings settings;
    settings.thresholdDbtp = -30.0;
    settings.profile = LoudnessLimiterProfile::Ac3Protect;
    settings.maxBoostDb = 0.0;
    for (double target : {-59.0, -60.0}) {
        settings.targetLufs = target;
        const bkloudness::CorrectionPlan plan = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
        EXPECT_GT(plan.modelRuns, 0) << "target " << target;
        EXPECT_LE(plan.modelRuns, bkloudness::largestPlanRuns) << "target " << target;
        EXPECT_LE(plan.gainDb, 0.0) << "target " << target;
    }
}

} // namespace
