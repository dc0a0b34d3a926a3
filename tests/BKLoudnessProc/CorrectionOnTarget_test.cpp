// The corrected output lands on the target and under the threshold whatever the limiter has to do:
// programmes built here x limiter pulls x rates x profiles, read by libebur128 and by an ideal
// reconstruction of the output's true peak. Pulls past where more drive still buys loudness land
// at the edge of what the plan will reach, within the tolerance, and say so.
#include "ContentTable.h"
#include "Ebur128Reference.h"
#include "IdealTruePeak.h"
#include "SanitizedSample.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using bktest::amplitudeToDb;
using bktest::Channels;
using bktest::ProcessorDriver;

uint32_t warningReasons(const LoudnessSummary& s)
{
    return s.warningBits & ~LoudnessWarningFlag;
}

constexpr double thresholdDbtp = -1.0;

// The settings that make the limiter pull the programme's peaks down by pullDb: the gain that
// takes the source's true peak pullDb above the threshold (for a pull of 0, 1.5 dB below it, clear
// of both profiles' ceilings), and as target the loudness that the processor's own correction at
// exactly that gain (forced through Max Boost or Max Reduction) gives, as libebur128 reads it.
LoudnessProcSettings settingsForPull(const bktest::Programme& programme, double sourcePeakDbtp, double pullDb, int32_t profile)
{
    const double gainDb = thresholdDbtp + (pullDb > 0.0 ? pullDb : -1.5) - sourcePeakDbtp;
    LoudnessProcSettings forced = bktest::defaultSettings();
    forced.truePeakThresholdDbtp = static_cast<float>(thresholdDbtp);
    forced.limiterProfile = profile;
    forced.targetLoudnessLufs = gainDb >= 0.0 ? 0.0f : -60.0f;
    forced.maxBoostDb = static_cast<float>(std::max(gainDb, 0.0));
    forced.maxReductionDb = static_cast<float>(std::min(gainDb, 0.0));
    ProcessorDriver driver;
    EXPECT_EQ(driver.configure(programme.rate(), 2, forced), BKLoudnessProcResult::Ok);
    const Channels output = driver.analyseAndCorrect(programme.channels(), programme.rate());
    LoudnessProcSettings s = forced;
    s.targetLoudnessLufs = static_cast<float>(std::round(bktest::readWithEbur128(output, programme.rate()).integratedLufs * 100.0) / 100.0);
    s.maxBoostDb = 100.0f;
    s.maxReductionDb = -100.0f;
    return s;
}

// A correction the limiter leaves alone is the input times one gain, bit for bit.
bool isPureGain(const Channels& input, const Channels& output)
{
    size_t loudestChannel = 0, loudest = 0;
    for (size_t c = 0; c < input.size(); ++c)
        for (size_t i = 0; i < input[c].size(); ++i)
            if (std::abs(input[c][i]) > std::abs(input[loudestChannel][loudest])) {
                loudestChannel = c;
                loudest = i;
            }
    const float estimate = output[loudestChannel][loudest] / input[loudestChannel][loudest];
    // The estimate may be an ulp or two off the gain that was applied.
    float candidate = std::nextafter(std::nextafter(estimate, 0.0f), 0.0f);
    for (int step = 0; step < 5; ++step, candidate = std::nextafter(candidate, 10.0f)) {
        bool all = true;
        for (size_t c = 0; c < input.size() && all; ++c)
            for (size_t i = 0; i < input[c].size() && all; ++i)
                all = output[c][i] == candidate * input[c][i];
        if (all)
            return true;
    }
    return false;
}

struct PullCase {
    std::string name;
    const bktest::Content* content;
    double pullDb;
    int rate;
    int32_t profile;
};

class CorrectionOnTarget : public testing::TestWithParam<PullCase> {};

TEST_P(CorrectionOnTarget, OutputReachesTheTargetUnderTheThreshold)
{
    const PullCase& c = GetParam();
    const bktest::Programme programme = c.content->build(c.rate);
    // Every pull and profile of a programme starts from the same source peak.
    static std::map<std::string, double> sourcePeaks;
    const std::string key = c.content->name + std::to_string(c.rate);
    if (sourcePeaks.count(key) == 0)
        sourcePeaks[key] = amplitudeToDb(bktest::idealTruePeak(programme.channels()));
    const LoudnessProcSettings settings = settingsForPull(programme, sourcePeaks[key], c.pullDb, c.profile);

    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(c.rate, 2, settings), BKLoudnessProcResult::Ok);
    const Channels corrected = driver.analyseAndCorrect(programme.channels(), c.rate, {4799, 48000, 13});
    const LoudnessSummary s = driver.summary();
    const double outputLufs = bktest::readWithEbur128(corrected, c.rate).integratedLufs;
    const double outputPeakDbtp = amplitudeToDb(bktest::idealTruePeak(corrected));
    const double target = settings.targetLoudnessLufs, threshold = settings.truePeakThresholdDbtp;
    // How far the planned gain takes the source's true peak over the threshold: what the limiter
    // has to take off.
    const double overshootDb = sourcePeaks[key] + s.correctionGainDb - threshold;
    // Where 1 dB more drive buys less than 0.1 LU, the plan stops where it stopped buying loudness
    // and, where that output misses the target by more than 0.1 LU, says the target is out of
    // reach: the pulled programme's loudness lies at or beyond that edge (dense and clipped
    // programmes, and the targets that Max Boost set 0.1 LU below the loudest output within it).
    const bool atTheEdge = (warningReasons(s) & LoudnessWarningTargetUnreachable) != 0;
    std::printf("[ table ] %-28s target %6.2f out %7.3f (%+.3f)  threshold %6.2f peak %7.3f (%+.3f) meter %7.3f  limiter %6.2f dB of %6.2f%s\n",
                c.name.c_str(), target, outputLufs, outputLufs - target, threshold, outputPeakDbtp, outputPeakDbtp - threshold,
                std::max(s.truePeakDbtp[0], s.truePeakDbtp[1]), s.maxLimiterReductionDb, overshootDb, atTheEdge ? "  (edge)" : "");

    EXPECT_LE(outputPeakDbtp, threshold + 1e-3);
    EXPECT_EQ(warningReasons(s) & LoudnessWarningTruePeakOverThreshold, 0u);
    if (atTheEdge) {
        // The output stays within the tolerance of a target the pull reached.
        EXPECT_NEAR(outputLufs, target, 0.5);
        EXPECT_EQ(warningReasons(s) & LoudnessWarningOutputMissesTarget, 0u);
        return;
    }
    EXPECT_NEAR(outputLufs, target, c.pullDb > 6.0 ? 0.2 : 0.1);
    const double ceilingDepthDb = overshootDb + (c.profile == 0 ? 0.1 : 1.0);
    // A pull of 0, or a programme whose limited loudness stops growing where the limiter starts
    // (the plan then stops there, its output within 0.1 LU of the target): no limiting. The plan
    // finds that start from the output meter's reading of the source's true peak, up to 0.04 dB
    // under the ideal one read here on clipped material.
    if (c.pullDb == 0.0 || ceilingDepthDb < 0.05) {
        EXPECT_EQ(s.maxLimiterReductionDb, 0.0f);
        EXPECT_TRUE(isPureGain(programme.channels(), corrected)) << "a correction without limiting is a pure gain";
    } else {
        // The gain is the lowest that reaches the target; where quiet passages rise above the
        // relative gate as the limiter works harder, that can take less limiting than the pull
        // the target was set with. Whatever the gain, the limiter takes off what it puts over the
        // ceiling (the threshold less the profile's margin: 0.1 dB, or 1 dB of headroom for a lossy
        // decoder), less what the detector's reading of a peak may fall short of the ideal one,
        // and no more than the programme's own margin adds for content near the Nyquist frequency
        // (some 0.5 dB on full-band noise, 1.45 dB on clipped bursts, and from 12 dB of drive up
        // to 0.45 dB more: clipped bursts driven 13.8 dB were limited 2.03 dB beyond the depth).
        EXPECT_LT(s.maxLimiterReductionDb, 0.0f) << "the limiter should act";
        EXPECT_GE(-s.maxLimiterReductionDb, ceilingDepthDb - 0.1) << "the limiter leaves peaks over its ceiling";
        EXPECT_LE(-s.maxLimiterReductionDb, ceilingDepthDb + 2.2) << "the limiter pulls deeper than its ceiling needs";
    }
    // The warnings say what the output shows.
    EXPECT_EQ(warningReasons(s) & LoudnessWarningOutputMissesTarget, 0u);
}

// Under the sanitizers the table keeps every programme at every pull with one rate and profile
// each, rotating so that each programme meets five of the six rate-profile pairs.

std::vector<PullCase> pullCases()
{
    const double pulls[] = {0.0, 1.0, 3.0, 6.0, 12.0};
    const int rates[] = {44100, 48000, 96000};
    std::vector<PullCase> cases;
    const auto& contents = bktest::contentTable();
    for (size_t content = 0; content < contents.size(); ++content)
        for (size_t pull = 0; pull < 5; ++pull)
            for (size_t rate = 0; rate < 3; ++rate)
                for (int32_t profile : {0, 1}) {
                    if (!bktest::wholeTablesHere && (content + pull) % 6 != rate + 3 * static_cast<size_t>(profile))
                        continue;
                    cases.push_back({contents[content].name + "_Pull" + std::to_string(static_cast<int>(pulls[pull])) + "dB_"
                                         + std::to_string(rates[rate]) + (profile == 0 ? "_LinearPcm" : "_Ac3Protect"),
                                     &contents[content], pulls[pull], rates[rate], profile});
                }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programmes, CorrectionOnTarget, testing::ValuesIn(pullCases()),
                         [](const testing::TestParamInfo<PullCase>& info) { return info.param.name; });

} // namespace
