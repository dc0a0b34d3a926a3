// At the edge of what the limiter can give: targets in 0.5 LU steps from where the limiter still
// reaches them to where it cannot, through the public interface with libebur128 reading the
// corrected output. A louder target never gives a quieter output, every miss is reported, and
// once the plan says a target is out of reach it says so for every louder one.
#include "DeepDriveProgrammes.h"
#include "DialogueProgrammes.h"
#include "EdgeProgrammes.h"
#include "Ebur128Reference.h"
#include "NamedCase.h"
#include "SanitizedSample.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

using bktest::Channels;
using bktest::ProcessorDriver;

struct SweepCase : mivotest::NamedCase {
    bktest::Programme (*build)(int rate);
    int32_t profile;
    double firstTargetLufs;   // reached; the limiter's edge lies within the sweep
    double lastTargetLufs;
    double thresholdDbtp = -1.0;
};

class CorrectionAtTheEdge : public testing::TestWithParam<SweepCase> {};

TEST_P(CorrectionAtTheEdge, LouderTargetNeverGivesAQuieterOutput)
{
    constexpr int rate = 48000;
    const SweepCase& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    double first = 0.0, previous = -std::numeric_limits<double>::infinity();
    bool unreachable = false;
    const int targets = static_cast<int>(std::lround((c.lastTargetLufs - c.firstTargetLufs) / 0.5)) + 1;
    for (int k = 0; k < targets; ++k) {
        LoudnessProcSettings settings = bktest::defaultSettings();
        settings.targetLoudnessLufs = static_cast<float>(c.firstTargetLufs + 0.5 * k);
        settings.limiterProfile = c.profile;
        settings.truePeakThresholdDbtp = static_cast<float>(c.thresholdDbtp);
        ProcessorDriver driver;
        ASSERT_EQ(driver.configure(rate, programme.channelCount(), settings), BKLoudnessProcResult::Ok);
        const Channels corrected = driver.analyseAndCorrect(programme.channels(), rate);
        const LoudnessSummary s = driver.summary();
        const double output = bktest::readWithEbur128(corrected, rate).integratedLufs;
        std::printf("[ sweep ] %-24s target %6.2f gain %6.2f out %7.2f limiter %7.2f dB warnings 0x%x\n", c.name.c_str(),
                    settings.targetLoudnessLufs, s.correctionGainDb, output, s.maxLimiterReductionDb, s.warningBits & ~LoudnessWarningFlag);
        // libebur128 and the output meter may differ by a few thousandths of an LU.
        EXPECT_GE(output, previous - 0.01) << "target " << settings.targetLoudnessLufs;
        if (k == 0) {
            EXPECT_NEAR(output, settings.targetLoudnessLufs, 0.5) << "the sweep starts where the target is reached";
            first = output;
        }
        const bool misses = std::abs(output - settings.targetLoudnessLufs) > 0.5 + 0.01;
        if (misses) {
            EXPECT_TRUE(s.warningBits & LoudnessWarningOutputMissesTarget) << "target " << settings.targetLoudnessLufs;
        }
        const bool warned = (s.warningBits & LoudnessWarningTargetUnreachable) != 0;
        if (unreachable) {
            EXPECT_TRUE(warned) << "target " << settings.targetLoudnessLufs << ": the warning came and went";
        }
        unreachable = unreachable || warned;
        previous = output;
    }
    EXPECT_GT(previous, first) << "the last target's output is louder than the first";
}

// sineThenNoise at a -12 dBTP threshold: louder targets used to land 0.4-2.3 LU quieter (the
// search started at the gain that ignores the limiter and only went up).
// The edges, where the plan used to fall back to the gain that ignores the limiter and the output
// came back 2 to 3 LU quieter: voiced speech -9.5 to -9 LUFS with the AC3 profile and -3 to -2.5
// with LinearPcm; the 21 kHz bursts -9.5 to -9 and -4.5 to -4. With LinearPcm the outputs stop
// growing well before the plan's edge (the model gives more than the limiter at 20 dB and more of
// limiting), so those sweeps start lower. Since the model reads the plosives' and bursts' energy
// at the gain their peaks get, it foresees the plateau lower (voiced speech near -11 LUFS and the
// bursts near -10.8 with the AC3 profile, the bursts near -9.5 with LinearPcm); since the release
// slows in dB below 12 dB of limiting, voiced speech stops growing near -11.5 (AC3) and -9 LUFS
// (LinearPcm), the bursts near -11.1 and -10.2: the sweeps start where the target is still reached.
// Whole in the optimised step; every third row under the sanitizers (a sweep of the real
// correction costs half a minute there).
INSTANTIATE_TEST_SUITE_P(Programmes, CorrectionAtTheEdge,
                         testing::ValuesIn(bktest::rowsThatRunHere(std::vector<SweepCase>{
                                         SweepCase{{"VoicedSpeech_Ac3Protect"}, bktest::voicedSpeech, 1, -12.5, -8.0},
                                         SweepCase{{"VoicedSpeech_LinearPcm"}, bktest::voicedSpeech, 0, -10.5, -5.0},
                                         SweepCase{{"HighBursts_Ac3Protect"}, bktest::highBursts, 1, -12.5, -8.0},
                                         SweepCase{{"HighBursts_LinearPcm"}, bktest::highBursts, 0, -11.0, -3.5},
                                         SweepCase{{"SineThenNoise_LinearPcm"}, bktest::sineThenNoise, 0, -16.5, -13.0, -12.0},
                                         SweepCase{{"SineThenNoise_Ac3Protect"}, bktest::sineThenNoise, 1, -16.5, -13.0, -12.0},
                                         SweepCase{{"QuietPassages_LinearPcm"}, bktest::burstsBetweenQuietPassages, 0, -5.0, -2.0},
                                         SweepCase{{"QuietPassages_Ac3Protect"}, bktest::burstsBetweenQuietPassages, 1, -6.0, -3.0}})),
                         mivotest::CaseName());

// 45 s of dialogue, and of dialogue with crackle, whose limited loudness creeps up over many dB
// near its plateau: the loudest output the plan takes is the programme's, not the target's, so the
// output holds still beyond it. The room dialogues, over the targets where they used to fall
// as libebur128 reads them: 0.60 LU (-8.5 to -8 LUFS), 0.72 and 0.05 LU (-9.5 to -9, AC3; -5.5 to
// -5), 0.67 LU (-7 to -6.5) and 0.68 LU (-11 to -10.5, AC3). Whole in the optimised step only.
INSTANTIATE_TEST_SUITE_P(Dialogues, CorrectionAtTheEdge,
                         testing::ValuesIn(bktest::rowsOfWholeTablesOnly(std::vector<SweepCase>{
                             SweepCase{{"Dialogue_LinearPcm"}, bktest::sweptDialogue, 0, -14.0, -4.0},
                             SweepCase{{"Dialogue_Ac3Protect"}, bktest::sweptDialogue, 1, -16.0, -6.0},
                             SweepCase{{"Crackle_LinearPcm"}, bktest::sweptCrackleOverDialogue, 0, -14.0, -4.0},
                             SweepCase{{"Crackle_Ac3Protect"}, bktest::sweptCrackleOverDialogue, 1, -16.0, -6.0},
                             SweepCase{{"RoomDialogue_LinearPcm"}, bktest::sweptRoomDialogue<0>, 0, -10.5, -7.5},
                             SweepCase{{"ShortRoomDialogue_Ac3Protect"}, bktest::sweptRoomDialogue<1>, 1, -11.5, -8.5},
                             SweepCase{{"ShortRoomDialogue_LinearPcm"}, bktest::sweptRoomDialogue<1>, 0, -8.0, -4.5},
                             SweepCase{{"RoomCrackle_LinearPcm"}, bktest::sweptRoomDialogue<2>, 0, -10.0, -6.0},
                             SweepCase{{"BreathyRoomCrackle_Ac3Protect"}, bktest::sweptRoomDialogue<3>, 1, -13.0, -10.0}})),
                         mivotest::CaseName());

// A quiet tone and quiet dialogue under full-scale clicks, at a -2 dBTP threshold: from 30 dB of
// drive into the limiter (where the plan used to stop, leaving -18 LUFS at -18.80 and -18.33 with
// LinearPcm, -21.42 and -19.96 with Ac3Protect) up to where the tone or the dialogue itself
// reaches the ceiling, 40-49 dB of gain. Whole in the optimised step only.
INSTANTIATE_TEST_SUITE_P(DeepDrive, CorrectionAtTheEdge,
                         testing::ValuesIn(bktest::rowsOfWholeTablesOnly(std::vector<SweepCase>{
                             SweepCase{{"ToneClicks_LinearPcm"}, bktest::clicksOverQuietTone, 0, -19.0, -2.0, -2.0},
                             SweepCase{{"ToneClicks_Ac3Protect"}, bktest::clicksOverQuietTone, 1, -21.0, -4.0, -2.0},
                             SweepCase{{"DialogueClicks_LinearPcm"}, bktest::clicksOverQuietDialogue, 0, -19.0, -7.0, -2.0},
                             SweepCase{{"DialogueClicks_Ac3Protect"}, bktest::clicksOverQuietDialogue, 1, -19.0, -10.0, -2.0}})),
                         mivotest::CaseName());

} // namespace
