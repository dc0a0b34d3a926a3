// Every target the limiter can give is reached, whatever it takes: more than 30 dB of drive into
// the limiter (a quiet tone, or quiet dialogue, under full-scale clicks), or a boost that Max
// Reduction 0 must not forbid where the limiter takes more off a saturated master than the gain
// adds. Through the public interface, libebur128 reading the corrected output; where the limiter
// cannot give the target, the analysis says so and the output misses it.
#include "ContentTable.h"
#include "DeepDriveProgrammes.h"
#include "Ebur128Reference.h"
#include "LimiterProfile.h"
#include "NamedCase.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using bktest::Channels;
using bktest::ProcessorDriver;

uint32_t warningReasons(const LoudnessSummary& s)
{
    return s.warningBits & ~LoudnessWarningFlag;
}

struct ReachCase : mivotest::NamedCase {
    bktest::Programme (*build)(int rate);
    int32_t profile;
    double thresholdDbtp;
    double maxReductionDb;       // -100: disregarded
    double targetLufs;
    bool reachable;              // the limiter can give the target
    double leastDriveDb = -1e9;  // reachable: the drive (gained true peak over the ceiling) it takes at least
};

class PlanReach : public testing::TestWithParam<ReachCase> {};

// Max Boost disregarded, as the Default preset's "Disregard" sets it.
TEST_P(PlanReach, ReachesEveryTargetTheLimiterCanGive)
{
    constexpr int rate = 48000;
    const ReachCase& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = static_cast<float>(c.targetLufs);
    settings.limiterProfile = c.profile;
    settings.truePeakThresholdDbtp = static_cast<float>(c.thresholdDbtp);
    settings.maxBoostDb = 100.0f;
    settings.maxReductionDb = static_cast<float>(c.maxReductionDb);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, programme.channelCount(), settings), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), rate);
    const LoudnessSummary source = driver.summary();
    const Channels corrected = driver.correct(programme.channels(), rate);
    const LoudnessSummary s = driver.summary();
    const double output = bktest::readWithEbur128(corrected, rate).integratedLufs;
    const double sourcePeak = *std::max_element(source.truePeakDbtp, source.truePeakDbtp + programme.channelCount());
    const double ceiling = c.thresholdDbtp - bkloudness::limiterProfile(static_cast<LoudnessLimiterProfile>(c.profile)).marginDb;
    const double driveDb = sourcePeak + s.correctionGainDb - ceiling;
    std::printf("[ reach ] %-50s source %7.2f LUFS %+.2f dBTP target %6.2f gain %6.2f drive %6.2f out %7.3f (%+.3f) warnings 0x%x / 0x%x\n",
                c.name.c_str(), source.integratedLufs, sourcePeak, c.targetLufs, s.correctionGainDb, driveDb, output, output - c.targetLufs,
                warningReasons(source), warningReasons(s));
    if (c.reachable) {
        EXPECT_NEAR(output, c.targetLufs, 0.1);
        EXPECT_EQ(warningReasons(source), 0u) << "after analysis";
        EXPECT_EQ(warningReasons(s) & (LoudnessWarningTargetUnreachable | LoudnessWarningOutputMissesTarget), 0u);
        EXPECT_GT(driveDb, c.leastDriveDb) << "the case takes that much drive";
        // Max Reduction bounds how far the gain goes down, never a boost the limiter needs.
        EXPECT_GE(s.correctionGainDb, std::max(c.maxReductionDb, 0.0));
    } else {
        EXPECT_TRUE(warningReasons(source) & LoudnessWarningTargetUnreachable) << "after analysis";
        EXPECT_LT(output, c.targetLufs - 0.1);
        EXPECT_GE(s.correctionGainDb, c.maxReductionDb);
    }
}

// The quiet tone and dialogue under clicks: the plan stopped 30 dB above where the limiter starts
// (27.9 dB of gain LinearPcm, 27 dB Ac3Protect) and left -18 and -16 LUFS at -18.80 (tone) and
// -18.33 (dialogue) LinearPcm, -21.42 (tone) and -19.96 (dialogue) Ac3Protect, warned out of
// reach. The saturated master (-6.33 LUFS, +0.30 dBTP) under Max Reduction 0: every target from
// 0.45 LU under its loudness up to it got gain 0 and came out at -7.23 LUFS (LinearPcm), 0.45 to
// 0.9 LU short, warned only where the gain the target needed lay more than 0.5 dB below 0.
// Ac3Protect gives no more than -8.28 LUFS: out of reach.
INSTANTIATE_TEST_SUITE_P(
    Programmes, PlanReach,
    testing::Values(ReachCase{{"ToneClicks_LinearPcm_18"}, bktest::clicksOverQuietTone, 0, -2.0, -100.0, -18.0, true, 30.0},
                    ReachCase{{"ToneClicks_LinearPcm_16"}, bktest::clicksOverQuietTone, 0, -2.0, -100.0, -16.0, true, 32.0},
                    ReachCase{{"ToneClicks_LinearPcm_10"}, bktest::clicksOverQuietTone, 0, -2.0, -100.0, -10.0, true, 38.0},
                    ReachCase{{"ToneClicks_Ac3Protect_20"}, bktest::clicksOverQuietTone, 1, -2.0, -100.0, -20.0, true, 30.0},
                    ReachCase{{"ToneClicks_Ac3Protect_18"}, bktest::clicksOverQuietTone, 1, -2.0, -100.0, -18.0, true, 32.0},
                    ReachCase{{"ToneClicks_Ac3Protect_16"}, bktest::clicksOverQuietTone, 1, -2.0, -100.0, -16.0, true, 34.0},
                    ReachCase{{"DialogueClicks_LinearPcm_18"}, bktest::clicksOverQuietDialogue, 0, -2.0, -100.0, -18.0, true, 30.0},
                    ReachCase{{"DialogueClicks_LinearPcm_16"}, bktest::clicksOverQuietDialogue, 0, -2.0, -100.0, -16.0, true, 32.0},
                    ReachCase{{"DialogueClicks_Ac3Protect_18"}, bktest::clicksOverQuietDialogue, 1, -2.0, -100.0, -18.0, true, 30.0},
                    ReachCase{{"SaturatedMaster_LinearPcm_MaxReduction0_Minus045"}, bktest::saturatedMaster, 0, -1.0, 0.0, -6.78, true},
                    ReachCase{{"SaturatedMaster_LinearPcm_MaxReduction0_Minus015"}, bktest::saturatedMaster, 0, -1.0, 0.0, -6.48, true},
                    ReachCase{{"SaturatedMaster_LinearPcm_MaxReduction0_AtItsLoudness"}, bktest::saturatedMaster, 0, -1.0, 0.0, -6.33, true},
                    ReachCase{{"SaturatedMaster_LinearPcm_MaxReductionMinus03"}, bktest::saturatedMaster, 0, -1.0, -0.3, -6.78, true},
                    ReachCase{{"SaturatedMaster_Ac3Protect_MaxReduction0"}, bktest::saturatedMaster, 1, -1.0, 0.0, -6.78, false}),
    mivotest::CaseName());

} // namespace
