// EBU Tech 3342 loudness-range cases, generated here, through the public interface.
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double rangeTolerance = 1.0;  // LU, Tech 3342

struct RangeCase {
    std::string name;
    std::vector<double> levelsDbfs;  // consecutive 20 s segments of a stereo 1 kHz sine
    double expectedLu;
};

class Tech3342Range : public testing::TestWithParam<RangeCase> {};

TEST_P(Tech3342Range, ReadsTheExpectedRange)
{
    constexpr int rate = 48000;
    const RangeCase& c = GetParam();
    bktest::Programme programme(rate, 2);
    for (double level : c.levelsDbfs)
        programme.sine(1000, 20, level);
    bktest::ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2), BKLoudnessProcResult::Ok);
    ASSERT_EQ(driver.run(1, programme.channels(), rate, {30011, 7, 48000}).rejected, 0);
    EXPECT_NEAR(driver.summary().loudnessRangeLu, c.expectedLu, rangeTolerance);
}

INSTANTIATE_TEST_SUITE_P(Ebu, Tech3342Range,
                         testing::Values(RangeCase{"Case1", {-20, -30}, 10.0}, RangeCase{"Case2", {-20, -15}, 5.0},
                                         RangeCase{"Case3", {-40, -20}, 20.0},
                                         RangeCase{"Case4", {-50, -35, -20, -35, -50}, 15.0}),
                         [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

} // namespace
