// Where the plan stops short of a target the limiter cannot give, the real correction agrees that
// more drive buys nothing worth having: TruePeakLimiter at the plan's gain and ceiling, then at 1 dB
// more gain with the ceiling the plan gives that gain, read by libebur128. And on targets at and
// near where the plan stops, it says the target is out of reach exactly where the real output
// misses it by more than a tenth of an LU.
#include "AnalysedProgramme.h"
#include "ContentTable.h"
#include "CorrectionPlan.h"
#include "DeepDriveProgrammes.h"
#include "DialogueProgrammes.h"
#include "Ebur128Reference.h"
#include "EdgeProgrammes.h"
#include "NamedCase.h"
#include "PlanAgainstRealLimiter.h"
#include "RealLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using bktest::Channels;

struct StopCase : mivotest::NamedCase {
    bktest::Programme (*build)(int rate);
    LoudnessLimiterProfile profile;
    double targetLufs;   // beyond what the limiter gives
    double thresholdDbtp = -1.0;
};

class PlanStop : public testing::TestWithParam<StopCase> {};

bkloudness::CorrectionSettings settingsFor(const StopCase& c, double targetLufs)
{
    bkloudness::CorrectionSettings settings;
    settings.targetLufs = targetLufs;
    settings.thresholdDbtp = c.thresholdDbtp;
    settings.profile = c.profile;
    return settings;
}

TEST_P(PlanStop, OneDbMoreAddsLessThanATenthInTheRealPass)
{
    constexpr int rate = 48000;
    const StopCase& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    bktest::AnalysedProgramme analysed(programme.channels(), rate);
    const bkloudness::CorrectionSettings settings = settingsFor(c, c.targetLufs);
    const bkloudness::CorrectionPlan plan = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
    const bkloudness::LimiterProfile profile = bkloudness::limiterProfile(c.profile);

    const int latency = analysed.format.latencyFrames;
    const double output = bktest::readWithEbur128(bktest::realLimiter(programme.channels(), rate, latency, plan.gainDb, plan.ceilingDbtp, profile),
                                                  rate)
                              .integratedLufs;
    // 1 dB more gain, as the correction would apply it: the limiter's input 1 dB higher, and the
    // ceiling the plan gives that gain (deep drive lowers it by the programme's margin).
    const double moreGainDb = plan.gainDb + 1.0;
    const double profileCeiling = settings.thresholdDbtp - profile.marginDb;
    const double moreGainCeiling =
        profileCeiling - bkloudness::programmeMarginDb(analysed.source, moreGainDb, profileCeiling, settings.thresholdDbtp);
    const double harder =
        bktest::readWithEbur128(bktest::realLimiter(programme.channels(), rate, latency, moreGainDb, moreGainCeiling, profile), rate)
            .integratedLufs;
    const bool unreachable = (plan.warningBits & LoudnessWarningTargetUnreachable) != 0;
    std::printf("[ stop ] %-26s target %6.2f gain %6.2f out %7.3f +1 dB %+.3f LU warnings 0x%x\n", c.name.c_str(), c.targetLufs, plan.gainDb,
                output, harder - output, plan.warningBits);
    if (unreachable) {
        EXPECT_LT(harder - output, 0.1) << "gain " << plan.gainDb;
        // The output is not the target: the plan stopped below it.
        EXPECT_LT(output, c.targetLufs - 0.1);
    } else {
        EXPECT_NEAR(output, c.targetLufs, 0.5);
    }
}

// Targets around the output where the plan stops (L, the output it foresees for a target beyond
// it): 0.3 and 0.05 LU under it, 0.05, 0.15 and 0.3 LU over it. The plan says the target is out of
// reach exactly where the real output misses it by more than unreachableToleranceLu, give or take
// what the model and the real limiter may differ by there. It used to say so for every target over
// L, however close the output came.
TEST_P(PlanStop, UnreachableExactlyWhereTheRealOutputMissesTheTarget)
{
    constexpr int rate = 48000;
    const StopCase& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    bktest::AnalysedProgramme analysed(programme.channels(), rate);
    const bkloudness::CorrectionPlan stop = bkloudness::planCorrection(analysed.source, settingsFor(c, c.targetLufs), analysed.foresight());
    ASSERT_TRUE(stop.warningBits & LoudnessWarningTargetUnreachable) << "the case needs a target beyond the plateau";
    const double loudest = stop.plannedLufs;
    bktest::RealCorrection real(programme.channels(), analysed);
    for (double offset : {-0.3, -0.05, 0.05, 0.15, 0.3}) {
        const bkloudness::CorrectionSettings settings = settingsFor(c, loudest + offset);
        const bkloudness::CorrectionPlan plan = bkloudness::planCorrection(analysed.source, settings, analysed.foresight());
        EXPECT_EQ((plan.warningBits & LoudnessWarningTargetUnreachable) != 0,
                  std::abs(plan.plannedLufs - settings.targetLufs) > bkloudness::unreachableToleranceLu)
            << "offset " << offset;
        const double output = bktest::expectUnreachableWhereTheRealOutputMisses(real, settings, plan);
        std::printf("[ near ] %-26s loudest %7.3f target %+.2f gain %6.2f planned %7.3f real %7.3f (%+.3f from planned, %+.3f from target) "
                    "warnings 0x%x\n",
                    c.name.c_str(), loudest, offset, plan.gainDb, plan.plannedLufs, output, output - plan.plannedLufs, output - settings.targetLufs,
                    plan.warningBits);
    }
}

// Targets beyond each programme's plateau. The plan used to stop where the model said 1 dB more
// added under 0.1 LU; the real limiter, driven 1 dB harder there, added 0.11-0.18 LU. The 3 s of
// speech with plosives (Ac3Protect) stops where deep drive starts to lower the ceiling: 1 dB more
// gain there gives a quieter output, though at the stop's own ceiling it would add 0.16 LU. The
// quiet tone and dialogue under full-scale clicks stop beyond 40 dB of drive (a -2 dBTP threshold),
// where the plan used to stop at 30 dB whatever the climb.
INSTANTIATE_TEST_SUITE_P(Programmes, PlanStop,
                         testing::Values(StopCase{{"Dialogue_LinearPcm"}, bktest::twoVoiceDialogue, LoudnessLimiterProfile::LinearPcm, -3.0},
                                         StopCase{{"Dialogue_Ac3Protect"}, bktest::twoVoiceDialogue, LoudnessLimiterProfile::Ac3Protect, -6.0},
                                         StopCase{{"Crackle_LinearPcm"}, bktest::crackleOverDialogue, LoudnessLimiterProfile::LinearPcm, -3.0},
                                         StopCase{{"Crackle_Ac3Protect"}, bktest::crackleOverDialogue, LoudnessLimiterProfile::Ac3Protect, -6.0},
                                         StopCase{{"Chiptune_LinearPcm"}, bktest::compressedChiptune, LoudnessLimiterProfile::LinearPcm, -2.0},
                                         StopCase{{"Chiptune_Ac3Protect"}, bktest::compressedChiptune, LoudnessLimiterProfile::Ac3Protect, -4.0},
                                         StopCase{{"Pink_Ac3Protect"}, bktest::pinkNoise, LoudnessLimiterProfile::Ac3Protect, -3.0},
                                         StopCase{{"Clipped_LinearPcm"}, bktest::clippedMaster, LoudnessLimiterProfile::LinearPcm, -3.0},
                                         StopCase{{"VoicedSpeech_Ac3Protect"}, bktest::voicedSpeech, LoudnessLimiterProfile::Ac3Protect, -6.0},
                                         StopCase{{"ToneClicks_LinearPcm"}, bktest::clicksOverQuietTone, LoudnessLimiterProfile::LinearPcm, 0.0, -2.0},
                                         StopCase{{"ToneClicks_Ac3Protect"}, bktest::clicksOverQuietTone, LoudnessLimiterProfile::Ac3Protect, 0.0, -2.0},
                                         StopCase{{"DialogueClicks_LinearPcm"}, bktest::clicksOverQuietDialogue, LoudnessLimiterProfile::LinearPcm, 0.0, -2.0},
                                         StopCase{{"DialogueClicks_Ac3Protect"}, bktest::clicksOverQuietDialogue, LoudnessLimiterProfile::Ac3Protect, 0.0, -2.0}),
                         mivotest::CaseName());

} // namespace
