#include "KWeightingCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
struct CoefficientCase
{
    std::string name;
    double sampleRateHz;
    bool shelf; // stage 1 when true, stage 2 (RLB) otherwise
    BiquadCoefficients expected;
    double relativeTolerance;
};

class KWeightingCoefficientsTest : public ::testing::TestWithParam<CoefficientCase>
{
};

void expectNear(double actual, double expected, double relativeTolerance, const char* what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relativeTolerance) << what;
}

TEST_P(KWeightingCoefficientsTest, MatchesPublishedCoefficients)
{
    const CoefficientCase& c = GetParam();
    const BiquadCoefficients actual = c.shelf ? kWeightingShelfFor(c.sampleRateHz) : kWeightingRlbFor(c.sampleRateHz);
    expectNear(actual.b0, c.expected.b0, c.relativeTolerance, "b0");
    expectNear(actual.b1, c.expected.b1, c.relativeTolerance, "b1");
    expectNear(actual.b2, c.expected.b2, c.relativeTolerance, "b2");
    expectNear(actual.a1, c.expected.a1, c.relativeTolerance, "a1");
    expectNear(actual.a2, c.expected.a2, c.relativeTolerance, "a2");
}

// 48 kHz: ITU-R BS.1770-4 Tables 1 and 2, reproduced up to the last bits.
// 44.1 kHz: the same analog sections through the bilinear transform at 44.1 kHz,
// to ten significant digits (half a unit in the tenth digit is 5e-10 relative).
INSTANTIATE_TEST_SUITE_P(
    Rates, KWeightingCoefficientsTest,
    ::testing::Values(
        CoefficientCase{"Shelf48k", 48000.0, true,
                        {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
                        1e-13},
        CoefficientCase{"Rlb48k", 48000.0, false, {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}, 1e-13},
        CoefficientCase{"Shelf44k1", 44100.0, true,
                        {1.530880324, -2.651351293, 1.169344026, -1.663901800, 0.7127748581}, 5e-10},
        CoefficientCase{"Rlb44k1", 44100.0, false,
                        {0.9995600666, -1.999120133, 0.9995600666, -1.989169678, 0.9891990399}, 5e-10}),
    [](const ::testing::TestParamInfo<CoefficientCase>& info) { return info.param.name; });

TEST(KWeightingCoefficients, RlbNumeratorSumsToZeroAtEveryRate)
{
    // The RLB section is a high-pass: its gain at DC, b0 + b1 + b2, is 0 at any rate,
    // although at 44.1 kHz the numerator is no longer exactly 1, -2, 1.
    for (double rateHz : {44100.0, 48000.0, 32000.0})
    {
        const BiquadCoefficients rlb = kWeightingRlbFor(rateHz);
        EXPECT_NEAR(rlb.b0 + rlb.b1 + rlb.b2, 0.0, 1e-15) << rateHz;
    }
    EXPECT_NE(kWeightingRlbFor(44100.0).b0, 1.0);
}
} // namespace
