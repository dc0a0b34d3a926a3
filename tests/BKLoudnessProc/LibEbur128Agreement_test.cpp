// Agreement with libebur128, an independent implementation, on noise programmes.
#include "Ebur128Reference.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NoiseProgramme {
    std::string name;
    int rate;
    int channels;
    // Pink-noise scenes: seconds and RMS level; different seeds per scene.
    std::vector<std::pair<double, double>> scenes;
};

class AgreementWithLibEbur128 : public testing::TestWithParam<NoiseProgramme> {};

TEST_P(AgreementWithLibEbur128, IntegratedLoudnessRangeAndTruePeak)
{
    const NoiseProgramme& p = GetParam();
    bktest::Programme programme(p.rate, p.channels);
    uint32_t seed = 17;
    for (const auto& [seconds, rmsDbfs] : p.scenes)
        programme.pinkNoise(seconds, rmsDbfs, seed++);
    if (p.channels == 6) {
        // A real LFE carries low content; it must not count towards loudness.
        for (float& v : programme.channels()[3])
            v *= 2.0f;
    }
    bktest::ProcessorDriver driver;
    ASSERT_EQ(driver.configure(p.rate, p.channels), BKLoudnessProcResult::Ok);
    ASSERT_EQ(driver.run(1, programme.channels(), p.rate, {0, 4799, 13}).rejected, 0);
    const LoudnessSummary ours = driver.summary();
    const bktest::Ebur128Reading theirs = bktest::readWithEbur128(programme.channels(), p.rate);

    // Away from 48 kHz libebur128 designs its K-filter from an analog prototype whose response
    // departs from the standard's by up to 0.04 dB; ours stays within 0.02 dB.
    EXPECT_NEAR(ours.integratedLufs, theirs.integratedLufs, p.rate == 48000 ? 0.01 : 0.05);
    // libebur128 takes a short-term value every second (the 2011 edition of Tech 3342), ours every
    // 100 ms as the current edition requires; on scenes of ten seconds and more the two agree
    // within Tech 3342's tolerance.
    EXPECT_NEAR(ours.loudnessRangeLu, theirs.rangeLu, 1.0);
    // Ours is evaluated every 3.3 ms, libebur128's here every 100 ms: ours can only be higher.
    EXPECT_GE(ours.maxMomentaryLufs, theirs.maxMomentaryLufs - 0.01);
    EXPECT_LE(ours.maxMomentaryLufs, theirs.maxMomentaryLufs + 0.3);
    // libebur128 oversamples 4 times (2 times at 96 kHz) and reads low between its points; ours is
    // the reconstruction's actual peak.
    float oursPeak = -1000.0f;
    for (int c = 0; c < p.channels; ++c)
        oursPeak = std::max(oursPeak, ours.truePeakDbtp[c]);
    EXPECT_GE(oursPeak, theirs.truePeakDbtp - 0.02);
    EXPECT_LE(oursPeak, theirs.truePeakDbtp + 0.6);
}

INSTANTIATE_TEST_SUITE_P(NoiseProgrammes, AgreementWithLibEbur128,
                         testing::Values(NoiseProgramme{"StereoScenes48k", 48000, 2, {{12, -30}, {10, -18}, {10, -40}, {12, -24}, {5, -75}, {10, -26}}},
                                         NoiseProgramme{"Surround48k", 48000, 6, {{10, -28}, {10, -20}, {10, -35}}},
                                         NoiseProgramme{"Stereo44k", 44100, 2, {{10, -22}, {10, -32}, {10, -27}}},
                                         NoiseProgramme{"Mono96k", 96000, 1, {{10, -20}, {10, -29}, {10, -25}}}),
                         [](const testing::TestParamInfo<NoiseProgramme>& info) { return info.param.name; });

} // namespace
