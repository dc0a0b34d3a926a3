// EBU Tech 3341 minimum-requirement cases, generated here, through the public interface.
#include "LoudnessMeter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using bktest::Programme;

constexpr double loudnessTolerance = 0.1;  // LU, Tech 3341 for M, S and I
constexpr double silent = -std::numeric_limits<double>::infinity();

// "Case1_48000" and the like. (Built with +=: GCC 12 warns falsely on "literal" + std::string.)
std::string caseName(const char* prefix, int rate)
{
    std::string name(prefix);
    name += '_';
    name += std::to_string(rate);
    return name;
}

// Odd call sizes so that every case also exercises block boundaries.
const std::vector<int> oddSplits = {4799, 13, 25, 1, 48000, 2, 12, 30011, 8};

struct IntegratedCase {
    std::string name;
    int rate;
    int channels;
    std::function<void(Programme&)> build;
    double expectedLufs;
    bool momentaryAndShortTermToo;  // cases 1 and 2 expect M and S at the same value
};

class Tech3341Integrated : public testing::TestWithParam<IntegratedCase> {};

TEST_P(Tech3341Integrated, ReadsTheExpectedLoudness)
{
    const IntegratedCase& c = GetParam();
    Programme programme(c.rate, c.channels);
    c.build(programme);
    bktest::ProcessorDriver driver;
    ASSERT_EQ(driver.configure(c.rate, c.channels), BKLoudnessProcResult::Ok);
    ASSERT_EQ(driver.run(1, programme.channels(), c.rate, oddSplits).rejected, 0);
    const LoudnessSummary s = driver.summary();
    EXPECT_NEAR(s.integratedLufs, c.expectedLufs, loudnessTolerance);
    if (c.momentaryAndShortTermToo) {
        EXPECT_NEAR(s.maxMomentaryLufs, c.expectedLufs, loudnessTolerance);
        EXPECT_NEAR(s.maxShortTermLufs, c.expectedLufs, loudnessTolerance);
    }
}

std::vector<IntegratedCase> integratedCases()
{
    std::vector<IntegratedCase> cases;
    // All cases at 48 kHz; the steady and the stepped stereo cases at 44.1 and 96 kHz too.
    for (int rate : {48000, 44100, 96000}) {
        cases.push_back({caseName("Case1", rate), rate, 2, [](Programme& p) { p.sine(1000, 20, -23); }, -23.0, true});
        cases.push_back({caseName("Case5", rate), rate, 2, [](Programme& p) { p.sine(1000, 20, -26).sine(1000, 20.1, -20).sine(1000, 20, -26); },
                         -23.0, false});
    }
    cases.push_back({"Case2_48000", 48000, 2, [](Programme& p) { p.sine(1000, 20, -33); }, -33.0, true});
    cases.push_back({"Case3_48000", 48000, 2, [](Programme& p) { p.sine(1000, 10, -36).sine(1000, 60, -23).sine(1000, 10, -36); },
                     -23.0, false});
    cases.push_back({"Case4_48000", 48000, 2,
                     [](Programme& p) {
                         p.sine(1000, 10, -72).sine(1000, 10, -36).sine(1000, 60, -23).sine(1000, 10, -36).sine(1000, 10, -72);
                     },
                     -23.0, false});
    // 5.0 in the processor order L R C LFE Ls Rs, with a silent LFE.
    cases.push_back({"Case6_48000", 48000, 6, [](Programme& p) { p.sine(1000, 20, {-28, -28, -24, silent, -30, -30}); }, -23.0, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ebu, Tech3341Integrated, testing::ValuesIn(integratedCases()),
                         [](const testing::TestParamInfo<IntegratedCase>& info) { return info.param.name; });

// Cases 10 and 13: a tone burst exactly as long as the window, at offsets that fall between the
// window's evaluation points; the maximum must still read the burst's loudness.
struct BurstCase {
    bool shortTerm;  // case 10 (3 s window) or case 13 (400 ms window)
    int segment;     // 1 .. 20
};

class Tech3341MaximumWindow : public testing::TestWithParam<BurstCase> {};

TEST_P(Tech3341MaximumWindow, CatchesABurstAtAnyOffset)
{
    const BurstCase& c = GetParam();
    constexpr int rate = 48000;
    const double burstSeconds = c.shortTerm ? 3.0 : 0.4;
    // Offsets spread over a 10 ms evaluation period and beyond, never on a millisecond boundary.
    const double offsetSeconds = 0.5 + c.segment * 0.00617;
    Programme programme(rate, 2);
    programme.silence(offsetSeconds).sine(1000, burstSeconds, -23.0).silence(0.5);
    bktest::ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), rate, oddSplits);
    const LoudnessSummary s = driver.summary();
    EXPECT_NEAR(c.shortTerm ? s.maxShortTermLufs : s.maxMomentaryLufs, -23.0, loudnessTolerance);
}

std::vector<BurstCase> burstCases()
{
    std::vector<BurstCase> cases;
    for (bool shortTerm : {true, false})
        for (int segment = 1; segment <= 20; ++segment)
            cases.push_back({shortTerm, segment});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ebu, Tech3341MaximumWindow, testing::ValuesIn(burstCases()),
                         [](const testing::TestParamInfo<BurstCase>& info) {
                             std::string name(info.param.shortTerm ? "Case10_" : "Case13_");
                             name += std::to_string(info.param.segment);
                             return name;
                         });

// Cases 9 and 12: a level pattern whose period equals the window; once the window is full its
// loudness stays at -23 LUFS. Read at every 100 ms from the meter itself.
struct ConstantWindowCase {
    std::string name;
    bool shortTerm;
    double loudSeconds;
    double quietSeconds;
};

class Tech3341ConstantWindow : public testing::TestWithParam<ConstantWindowCase> {};

TEST_P(Tech3341ConstantWindow, StaysAtTheExpectedLoudnessOnceFull)
{
    const ConstantWindowCase& c = GetParam();
    constexpr int rate = 48000;
    Programme programme(rate, 2);
    for (int i = 0; i < 20; ++i)
        programme.sine(1000, c.loudSeconds, -20.0).sine(1000, c.quietSeconds, -30.0);
    bkloudness::LoudnessMeter meter;
    meter.prepare(*bkloudness::makeProcessorFormat({static_cast<float>(rate), 2}));
    const double fullAfterSeconds = c.shortTerm ? 3.0 : 1.0;
    constexpr int step = rate / 10;
    int checked = 0;
    for (int64_t done = 0; done + step <= programme.frames(); done += step) {
        const float* channels[2] = {programme.channels()[0].data() + done, programme.channels()[1].data() + done};
        meter.process(channels, step);
        if (static_cast<double>(done + step) / rate < fullAfterSeconds)
            continue;
        const double lufs = c.shortTerm ? meter.shortTermLufs() : meter.momentaryLufs();
        ASSERT_NEAR(lufs, -23.0, loudnessTolerance) << "at " << static_cast<double>(done + step) / rate << " s";
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Ebu, Tech3341ConstantWindow,
                         testing::Values(ConstantWindowCase{"Case9", true, 1.34, 1.66}, ConstantWindowCase{"Case12", false, 0.18, 0.22}),
                         [](const testing::TestParamInfo<ConstantWindowCase>& info) { return info.param.name; });

// Cases 15 to 19: sines at simple fractions of the rate whose samples miss the peak by a known
// phase; the true peak must read the sine's amplitude (+0.2 / -0.4 dB). The tone fades in and out
// over 10 ms: a tone cut off abruptly really rings above its amplitude where it starts and stops
// (the reconstruction of a truncated sine), which is not what these cases measure.
struct TruePeakCase {
    std::string name;
    int rate;
    double fractionOfRate;
    double phaseDegrees;
    double peakDbtp;
};

class Tech3341TruePeak : public testing::TestWithParam<TruePeakCase> {};

TEST_P(Tech3341TruePeak, ReadsTheSinePeak)
{
    const TruePeakCase& c = GetParam();
    Programme programme(c.rate, 2);
    // A cosine with the phase offset places the first sample that far from a crest.
    programme.sine(c.fractionOfRate * c.rate, 1.0, c.peakDbtp, std::numbers::pi / 2 + c.phaseDegrees * std::numbers::pi / 180);
    bktest::fadeInAndOut(programme, 0.01);
    bktest::ProcessorDriver driver;
    ASSERT_EQ(driver.configure(c.rate, 2), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), c.rate, oddSplits);
    const LoudnessSummary s = driver.summary();
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_LE(s.truePeakDbtp[channel], c.peakDbtp + 0.2);
        EXPECT_GE(s.truePeakDbtp[channel], c.peakDbtp - 0.4);
    }
}

std::vector<TruePeakCase> truePeakCases()
{
    std::vector<TruePeakCase> cases;
    for (int rate : {48000, 44100, 96000}) {
        cases.push_back({caseName("Case15", rate), rate, 0.25, 0.0, -6.0});
        cases.push_back({caseName("Case16", rate), rate, 0.25, 45.0, -6.0});
        cases.push_back({caseName("Case17", rate), rate, 1.0 / 6.0, 60.0, -6.0});
        cases.push_back({caseName("Case18", rate), rate, 0.125, 67.5, -6.0});
        // Samples at 0 dBFS, crests 3 dB above.
        cases.push_back({caseName("Case19", rate), rate, 0.25, 45.0, 20.0 * std::log10(std::sqrt(2.0))});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ebu, Tech3341TruePeak, testing::ValuesIn(truePeakCases()),
                         [](const testing::TestParamInfo<TruePeakCase>& info) { return info.param.name; });

} // namespace
