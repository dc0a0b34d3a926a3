// The correction pass: target, limits, warnings, latency and the summary, through the public
// interface, with libebur128 as the independent reader of the corrected output.
#include "DeepProgrammes.h"
#include "Ebur128Reference.h"
#include "EdgeProgrammes.h"
#include "IdealTruePeak.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

using bktest::Channels;
using bktest::ProcessorDriver;

uint32_t warningReasons(const LoudnessSummary& s)
{
    return s.warningBits & ~LoudnessWarningFlag;
}

struct TargetCase {
    std::string name;
    double sourceLufs;
    int rate;
    int channels;
};

class CorrectionToTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(CorrectionToTarget, BringsNoiseToMinus23Lufs)
{
    const TargetCase& c = GetParam();
    bktest::Programme programme(c.rate, c.channels);
    programme.pinkNoise(12.0, -20.0, 23);
    bktest::scaleToLoudness(programme.channels(), c.rate, c.sourceLufs);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(c.rate, c.channels), BKLoudnessProcResult::Ok);
    const Channels corrected = driver.analyseAndCorrect(programme.channels(), c.rate, {4799, 48000, 13});
    EXPECT_NEAR(bktest::readWithEbur128(corrected, c.rate).integratedLufs, -23.0, 0.1);
    const LoudnessSummary s = driver.summary();
    EXPECT_NEAR(s.integratedLufs, -23.0, 0.1);
    EXPECT_NEAR(s.correctionGainDb, -23.0 - c.sourceLufs, 0.05);
    EXPECT_EQ(s.warningBits, 0u);
    EXPECT_EQ(s.maxLimiterReductionDb, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Sources, CorrectionToTarget,
                         testing::Values(TargetCase{"QuietStereo48k", -35.0, 48000, 2}, TargetCase{"LoudStereo48k", -10.0, 48000, 2},
                                         TargetCase{"QuietSurround44k", -35.0, 44100, 6}, TargetCase{"LoudMono96k", -10.0, 96000, 1}),
                         [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

// A programme of quiet dialogue-like noise with one loud scene: integrated loudness about
// -24 LUFS, maximum short-term loudness about -14 LUFS.
void quietProgrammeWithLoudScene(bktest::Programme& p)
{
    p.pinkNoise(9.0, -30.0, 41).pinkNoise(4.0, -17.0, 42).pinkNoise(9.0, -30.0, 43);
}

struct LimitCase {
    std::string name;
    void (*build)(bktest::Programme&);
    double sourceLufs;                                 // the programme is scaled to this
    std::function<void(LoudnessProcSettings&)> limits;
    double expectedGainDb;                             // NaN: follows from the short-term ceiling
    uint32_t expectedWarnings;
};

class CorrectionLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(CorrectionLimits, HonoursTheLimitsAndWarnsWhenTheTargetIsOutOfReach)
{
    constexpr int rate = 48000;
    const LimitCase& c = GetParam();
    bktest::Programme programme(rate, 2);
    c.build(programme);
    bktest::scaleToLoudness(programme.channels(), rate, c.sourceLufs);
    LoudnessProcSettings settings = bktest::defaultSettings();
    c.limits(settings);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2, settings), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), rate);
    const LoudnessSummary source = driver.summary();
    const Channels corrected = driver.correct(programme.channels(), rate);
    const LoudnessSummary output = driver.summary();

    const double expectedGain = std::isnan(c.expectedGainDb) ? settings.shortTermMaxLufs - source.maxShortTermLufs : c.expectedGainDb;
    EXPECT_NEAR(output.correctionGainDb, expectedGain, 0.05);
    EXPECT_NEAR(bktest::readWithEbur128(corrected, rate).integratedLufs, c.sourceLufs + expectedGain, 0.1);
    EXPECT_EQ(warningReasons(source), c.expectedWarnings) << "after analysis";
    EXPECT_EQ(warningReasons(output) & c.expectedWarnings, c.expectedWarnings) << "after correction";
    if (settings.shortTermMaxLufs < 0.0f && !(c.expectedWarnings & LoudnessWarningShortTermCeiling)) {
        EXPECT_LE(output.maxShortTermLufs, settings.shortTermMaxLufs + 0.1);
    }
}

void steadyNoise(bktest::Programme& p)
{
    p.pinkNoise(12.0, -20.0, 31);
}

const double followsFromCeiling = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Limits, CorrectionLimits,
    testing::Values(LimitCase{"MaxBoostStopsShortOfTarget", steadyNoise, -35.0, [](LoudnessProcSettings& s) { s.maxBoostDb = 6.0f; }, 6.0,
                              LoudnessWarningTargetUnreachable},
                    LimitCase{"MaxReductionStopsShortOfTarget", steadyNoise, -10.0, [](LoudnessProcSettings& s) { s.maxReductionDb = -6.0f; }, -6.0,
                              LoudnessWarningTargetUnreachable},
                    // A shortfall of 0.3 LU is more than the plan's tolerance (it used to pass for
                    // on target: the bound kept the gain less than 0.5 dB from the target's) ...
                    LimitCase{"ShortfallOverATenthOfAnLuWarns", steadyNoise, -35.0, [](LoudnessProcSettings& s) { s.maxBoostDb = 11.7f; }, 11.7,
                              LoudnessWarningTargetUnreachable},
                    // ... one of 0.05 LU is within it.
                    LimitCase{"ShortfallWithinATenthOfAnLuIsNoWarning", steadyNoise, -35.0, [](LoudnessProcSettings& s) { s.maxBoostDb = 11.95f; },
                              11.95, 0u},
                    LimitCase{"DisregardedLimitsReachAnyTarget", steadyNoise, -52.0,
                              [](LoudnessProcSettings& s) {
                                  s.maxBoostDb = 100.0f;
                                  s.maxReductionDb = -100.0f;
                              },
                              29.0, 0u},
                    LimitCase{"ShortTermCeilingLowersTheGain", quietProgrammeWithLoudScene, -24.0, [](LoudnessProcSettings& s) { s.shortTermMaxLufs = s.shortTermMaxCopyLufs = -20.0f; },
                              followsFromCeiling, LoudnessWarningTargetUnreachable},
                    LimitCase{"ShortTermCeilingAboveTheProgrammeChangesNothing", quietProgrammeWithLoudScene, -30.0,
                              [](LoudnessProcSettings& s) { s.shortTermMaxLufs = s.shortTermMaxCopyLufs = -6.0f; }, 7.0, 0u},
                    LimitCase{"MaxReductionWinsOverTheShortTermCeiling", quietProgrammeWithLoudScene, -14.0,
                              [](LoudnessProcSettings& s) {
                                  s.shortTermMaxLufs = s.shortTermMaxCopyLufs = -30.0f;
                                  s.maxReductionDb = -10.0f;
                              },
                              -10.0, LoudnessWarningTargetUnreachable | LoudnessWarningShortTermCeiling}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// 24 s of pink noise at -15 dBFS RMS faded down by 60 dB over 12 s and up again: its blocks spread
// evenly over 60 dB, so the relative gate sits among them. Lowered to a quiet target, the quietest
// blocks drop under the absolute gate, the mean of the rest rises, and the relative gate rises
// through the blocks above it.
void fadingPassage(bktest::Programme& p)
{
    p.pinkNoise(24.0, -15.0, 100);
    const double frames = static_cast<double>(p.frames());
    for (auto& channel : p.channels()) {
        for (size_t i = 0; i < channel.size(); ++i) {
            const double fadeDb = -60.0 * (1.0 - std::abs(2.0 * static_cast<double>(i) / frames - 1.0));
            channel[i] = static_cast<float>(channel[i] * bktest::dbToAmplitude(fadeDb));
        }
    }
}

class CorrectionGatedGain : public testing::TestWithParam<double> {};

// Where the limiter does not act, the output lands on the target within 0.1 LU: the gain counts
// the blocks the gates take or give as it lowers the programme (the target less the source's
// loudness missed by 0.2 to 1.2 LU here).
TEST_P(CorrectionGatedGain, LowersAProgrammeWithQuietPassagesOntoTheTarget)
{
    constexpr int rate = 48000;
    bktest::Programme programme(rate, 2);
    fadingPassage(programme);
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = static_cast<float>(GetParam());
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2, settings), BKLoudnessProcResult::Ok);
    const Channels corrected = driver.analyseAndCorrect(programme.channels(), rate);
    const LoudnessSummary s = driver.summary();
    EXPECT_EQ(s.maxLimiterReductionDb, 0.0f);
    EXPECT_NEAR(bktest::readWithEbur128(corrected, rate).integratedLufs, GetParam(), 0.1);
    EXPECT_EQ(warningReasons(s), 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, CorrectionGatedGain, testing::Values(-31.0, -40.0, -45.0, -50.0, -55.0, -60.0),
                         [](const testing::TestParamInfo<double>& info) { return "Minus" + std::to_string(static_cast<int>(-info.param)) + "Lufs"; });

// A 1 kHz tone under the absolute gate with one full-scale sample each second, asked for -59 LUFS
// under a -30 dBTP threshold with the AC3 profile and no boost: the plan used to loop for ever
// (the model reads -inf up to 1 dB below Max Boost, where the limiter takes the clicks into the
// gate, and the search's bracket kept that end). Under a watchdog, so that a hang fails the test
// instead of stalling the run.
TEST(CorrectionPlanEnds, ClicksOverAToneUnderTheGate)
{
    constexpr int rate = 48000;
    const bktest::Programme programme = bktest::clicksOverAQuietTone(rate);
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = -59.0f;
    settings.truePeakThresholdDbtp = -30.0f;
    settings.limiterProfile = 1;
    settings.maxBoostDb = 0.0f;
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 1, settings), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), rate);
    // An alarm rather than a watchdog thread, so that ThreadSanitizer builds need not run this file.
    std::signal(SIGALRM, [](int) {
        constexpr char message[] = "GetResults(1) has not returned after 120 s: the plan does not end\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        std::_Exit(EXIT_FAILURE);
    });
    alarm(120);
    const LoudnessResults results = driver.results(1);
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);
    EXPECT_LE(results.correctionGainDb, 0.0f);
}

class CorrectionLatency : public testing::TestWithParam<int> {};

// An impulse comes out exactly the reported latency later, in both passes.
TEST_P(CorrectionLatency, DelaysAnImpulseByExactlyTheLatency)
{
    const int rate = GetParam();
    const int latency = bktest::expectedLatency(rate);
    bktest::Programme programme(rate, 2);
    programme.silence(0.5);
    programme.channels()[0][1234] = 0.5f;
    programme.channels()[1][4321] = -0.25f;
    // No gain: the impulses alone read about -50 LUFS and would otherwise be raised to the target.
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.maxBoostDb = 0.0f;
    settings.maxReductionDb = 0.0f;
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2, settings), BKLoudnessProcResult::Ok);
    for (int32_t mode : {1, 2}) {
        const ProcessorDriver::Pass pass = driver.run(mode, programme.channels(), rate, {1000, 7});
        for (size_t i = 0; i < pass.output[0].size(); ++i) {
            ASSERT_EQ(pass.output[0][i], i == static_cast<size_t>(1234 + latency) ? 0.5f : 0.0f) << "mode " << mode << " frame " << i;
            ASSERT_EQ(pass.output[1][i], i == static_cast<size_t>(4321 + latency) ? -0.25f : 0.0f) << "mode " << mode << " frame " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, CorrectionLatency, testing::Values(44100, 48000, 96000));

struct CeilingCase {
    std::string name;
    double hz;
    int32_t profile;
    double expectedGainDb;
};

class CorrectionCeiling : public testing::TestWithParam<CeilingCase> {};

// A full-scale mono sine at 997 Hz reads -3 LUFS, at 25 Hz (where K-weighting takes 10 dB) about
// -13.5 LUFS; asked for 0 LUFS with Max Boost 12 dB. Their limited loudness does not grow with the
// gain: the loudest output is where the limiter starts acting, so the plan takes the gain 0.1 LU
// below it (not 3 and 12 dB into the limiter for nothing) and says the target is out of reach. The
// output stays under the threshold by the independent reference, and the summary says so.
TEST_P(CorrectionCeiling, TakesNoUselessDriveOnAFullScaleSine)
{
    constexpr int rate = 48000;
    const CeilingCase& c = GetParam();
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = 0.0f;
    settings.maxBoostDb = 12.0f;
    settings.limiterProfile = c.profile;
    bktest::Programme programme(rate, 1);
    programme.sine(c.hz, 1.0, 0.0, 0.4);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 1, settings), BKLoudnessProcResult::Ok);
    const Channels corrected = driver.analyseAndCorrect(programme.channels(), rate, {4801, 13});
    const LoudnessSummary s = driver.summary();
    const std::vector<float> tail(corrected[0].end() - 4800, corrected[0].end());
    EXPECT_LE(bktest::amplitudeToDb(bktest::referenceTruePeak(tail)), -1.0);
    EXPECT_LE(s.truePeakDbtp[0], -1.0f);
    EXPECT_NEAR(s.correctionGainDb, c.expectedGainDb, 0.15);
    if (c.expectedGainDb < 0.0) {
        EXPECT_GT(s.maxLimiterReductionDb, -0.5f);
    }
    EXPECT_TRUE(warningReasons(s) & LoudnessWarningTargetUnreachable);
    EXPECT_TRUE(warningReasons(s) & LoudnessWarningOutputMissesTarget);
    EXPECT_FALSE(warningReasons(s) & LoudnessWarningTruePeakOverThreshold);
}

// The limiter starts acting 0.1 dB (LinearPcm) or 1 dB (AC3) below the -1 dBTP threshold. With
// LinearPcm's 50 ms release the model lets the gain recover between the 40 ms cycles of 25 Hz, so
// more drive still buys loudness up to a gain of 10.9 dB there (12 dB deep, where the release
// slows in dB and the gain recovers ever less between cycles): the limiter must hold it that deep.
INSTANTIATE_TEST_SUITE_P(Sines, CorrectionCeiling,
                         testing::Values(CeilingCase{"997Hz_LinearPcm", 997.0, 0, -1.2}, CeilingCase{"997Hz_Ac3Protect", 997.0, 1, -2.1},
                                         CeilingCase{"25Hz_LinearPcm", 25.0, 0, 10.9}, CeilingCase{"25Hz_Ac3Protect", 25.0, 1, -2.1}),
                         [](const testing::TestParamInfo<CeilingCase>& info) { return info.param.name; });

struct DeepCase {
    std::string name;
    bktest::Programme (*build)(int rate);
    double thresholdDbtp;
    int32_t profile;
    float maxBoostDb;   // 100: off, the plan's own choice of gain for the unreachable target
};

class CorrectionCeilingAtDepth : public testing::TestWithParam<DeepCase> {};

// A target of 0 LUFS drives these programmes 13-40 dB into the limiter (whatever gain the plan
// settles on there; a tone alternating with noise, whose limited loudness stops growing where the
// limiter starts, is driven no deeper than that by the plan, and deep by TruePeakCeilingAtDepth): the output stays under the threshold by an ideal reconstruction, and the
// summary's warning agrees with that reading.
TEST_P(CorrectionCeilingAtDepth, HoldsTheThresholdAndWarnsOnlyWhenOver)
{
    constexpr int rate = 48000;
    const DeepCase& c = GetParam();
    const bktest::Programme programme = c.build(rate);
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = 0.0f;
    settings.truePeakThresholdDbtp = static_cast<float>(c.thresholdDbtp);
    settings.limiterProfile = c.profile;
    settings.maxBoostDb = c.maxBoostDb;
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, programme.channelCount(), settings), BKLoudnessProcResult::Ok);
    const Channels corrected = driver.analyseAndCorrect(programme.channels(), rate, {4801, 13, 48000});
    const LoudnessSummary s = driver.summary();
    const double idealDbtp = bktest::amplitudeToDb(bktest::idealTruePeak(corrected));
    EXPECT_LT(s.maxLimiterReductionDb, -12.0f) << "the case should drive the limiter deep";
    EXPECT_LE(idealDbtp, c.thresholdDbtp);
    EXPECT_EQ((warningReasons(s) & LoudnessWarningTruePeakOverThreshold) != 0, idealDbtp > c.thresholdDbtp)
        << "summary " << std::max(s.truePeakDbtp[0], s.truePeakDbtp[1]) << " dBTP, ideal " << idealDbtp << " dBTP";
}

std::vector<DeepCase> deepCases()
{
    std::vector<DeepCase> cases;
    for (int32_t profile : {0, 1})
        for (float boost : {20.0f, 100.0f}) {
            const std::string suffix = "_MaxBoost" + std::to_string(static_cast<int>(boost)) + (profile == 0 ? "dB_LinearPcm" : "dB_Ac3Protect");
            cases.push_back({"HighBurstsInPinkNoise" + suffix, bktest::highBurstsInPinkNoise, -1.0, profile, boost});
            // With the AC3 profile the voiced speech's loudness stops growing 12.6 dB deep.
            if (profile == 0)
                cases.push_back({"VoicedSpeech" + suffix, bktest::voicedSpeech, -1.0, profile, boost});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programmes, CorrectionCeilingAtDepth, testing::ValuesIn(deepCases()),
                         [](const testing::TestParamInfo<DeepCase>& info) { return info.param.name; });

// The output (both passes) and every result must not depend on how the programme is split.
TEST(CorrectionSplits, OutputAndSummariesIdenticalForAnySplit)
{
    constexpr int rate = 44100;
    bktest::Programme programme(rate, 2);
    // Raised by about 8 dB (from -16.5 LUFS), the tone burst and the noise's peaks need the limiter.
    programme.pinkNoise(1.5, -26.0, 5).sine(3000, 0.1, -8.0).pinkNoise(0.5, -26.0, 6);
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = -8.0f;
    auto runWith = [&](const std::vector<int>& splits, LoudnessSummary& analysis, LoudnessSummary& correction) {
        ProcessorDriver driver;
        EXPECT_EQ(driver.configure(rate, 2, settings), BKLoudnessProcResult::Ok);
        const ProcessorDriver::Pass first = driver.run(1, programme.channels(), rate, splits);
        analysis = driver.summary();
        const ProcessorDriver::Pass second = driver.run(2, programme.channels(), rate, splits, bktest::expectedLatency(rate));
        correction = driver.summary();
        Channels both = first.output;
        for (size_t c = 0; c < both.size(); ++c)
            both[c].insert(both[c].end(), second.output[c].begin(), second.output[c].end());
        return both;
    };
    LoudnessSummary analysisWhole{}, correctionWhole{};
    const Channels whole = runWith({rate}, analysisWhole, correctionWhole);
    EXPECT_LT(correctionWhole.maxLimiterReductionDb, 0.0f) << "the limiter should act in this programme";
    for (const std::vector<int>& splits : {std::vector<int>{1}, std::vector<int>{1, 2, 4, 8, 12, 13, 25}, std::vector<int>{4799, 3, 30011}}) {
        LoudnessSummary analysis{}, correction{};
        EXPECT_EQ(runWith(splits, analysis, correction), whole);
        EXPECT_EQ(std::memcmp(&analysis, &analysisWhole, sizeof analysis), 0);
        EXPECT_EQ(std::memcmp(&correction, &correctionWhole, sizeof correction), 0);
    }
}

// Summary words that MivoHost and the editor read: finite, within the bext fields' two digits,
// -99 for what was not measured, and +0.0f for "no warning".
TEST(CorrectionSummary, MonoProgrammeFloorsTheAbsentChannels)
{
    constexpr int rate = 48000;
    bktest::Programme programme(rate, 1);
    programme.pinkNoise(5.0, -26.0, 77);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 1), BKLoudnessProcResult::Ok);
    driver.analyseAndCorrect(programme.channels(), rate);
    const LoudnessSummary s = driver.summary();
    EXPECT_GT(s.truePeakDbtp[0], -30.0f);
    for (int c = 1; c < 6; ++c) {
        EXPECT_EQ(s.truePeakDbtp[c], -99.0f);
        EXPECT_EQ(s.samplePeakDbfs[c], -99.0f);
    }
    const float noWarning = +0.0f;
    EXPECT_EQ(std::memcmp(&s.warningBits, &noWarning, sizeof noWarning), 0);
}

TEST(CorrectionSummary, SilentProgrammeGivesFloorsAndWarnings)
{
    constexpr int rate = 48000;
    bktest::Programme programme(rate, 6);
    programme.silence(2.0);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 6), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), rate);
    for (const LoudnessSummary& s : {driver.summary(), (driver.correct(programme.channels(), rate), driver.summary())}) {
        const float* words = reinterpret_cast<const float*>(&s);
        for (int w = 0; w < 19; ++w) {
            if (w == 17)
                continue;
            EXPECT_TRUE(std::isfinite(words[w])) << "word " << w;
            EXPECT_GE(words[w], -99.0f) << "word " << w;
            EXPECT_LE(words[w], 99.0f) << "word " << w;
        }
        EXPECT_EQ(s.integratedLufs, -99.0f);
        EXPECT_EQ(s.loudnessRangeLu, 0.0f);
        EXPECT_EQ(s.maxMomentaryLufs, -99.0f);
        EXPECT_EQ(s.truePeakDbtp[3], -99.0f);
        EXPECT_EQ(s.correctionGainDb, 0.0f);
        EXPECT_TRUE(warningReasons(s) & LoudnessWarningSourceNotMeasurable);
        EXPECT_EQ(s.warningBits & LoudnessWarningFlag, LoudnessWarningFlag);
        // Read as a float, a warning word is a plain non-zero number.
        float asFloat = 0.0f;
        std::memcpy(&asFloat, &s.warningBits, sizeof asFloat);
        EXPECT_GE(asFloat, 1.0f);
    }
}

TEST(CorrectionSummary, CorrectionWithoutAnalysisAppliesNoGainAndWarns)
{
    constexpr int rate = 48000;
    bktest::Programme programme(rate, 2);
    programme.pinkNoise(2.0, -40.0, 8);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2), BKLoudnessProcResult::Ok);
    const int latency = bktest::expectedLatency(rate);
    const ProcessorDriver::Pass pass = driver.run(2, programme.channels(), rate, {48000}, latency);
    for (int64_t i = 0; i < programme.frames(); i += 101)
        ASSERT_EQ(pass.output[0][i + latency], programme.channels()[0][i]);
    const LoudnessSummary s = driver.summary();
    EXPECT_EQ(s.correctionGainDb, 0.0f);
    EXPECT_TRUE(warningReasons(s) & LoudnessWarningNoAnalysis);
}

// The records describe the right pass: the analysis results stay available after correction.
TEST(CorrectionResults, EachPassKeepsItsOwnRecord)
{
    constexpr int rate = 48000;
    bktest::Programme programme(rate, 2);
    programme.pinkNoise(6.0, -20.0, 12);
    bktest::scaleToLoudness(programme.channels(), rate, -30.0);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2), BKLoudnessProcResult::Ok);
    driver.analyseAndCorrect(programme.channels(), rate);
    const LoudnessResults analysis = driver.results(1);
    const LoudnessResults correction = driver.results(2);
    EXPECT_EQ(analysis.mode, 1);
    EXPECT_EQ(correction.mode, 2);
    EXPECT_NEAR(analysis.integratedLufs, -30.0, 0.05);
    EXPECT_NEAR(correction.integratedLufs, -23.0, 0.1);
    EXPECT_NEAR(analysis.correctionGainDb, 7.0, 0.05);
    EXPECT_EQ(analysis.correctionGainDb, correction.correctionGainDb);
    EXPECT_EQ(analysis.channelCount, 2);
    EXPECT_EQ(analysis.sampleRate, 48000.0f);
    EXPECT_NEAR(analysis.programmeSeconds, 6.0, 1e-3);
    // 400 ms blocks every 100 ms: (6.0 - 0.4) / 0.1 + 1.
    EXPECT_EQ(analysis.blockCount, 57u);
    EXPECT_EQ(analysis.gatedBlockCount, 57u);
    EXPECT_NEAR(correction.programmeSeconds, 6.0, 1e-3);
    EXPECT_GT(analysis.maxTruePeakDbtp, analysis.maxSamplePeakDbfs - 1e-3f);
}

} // namespace
