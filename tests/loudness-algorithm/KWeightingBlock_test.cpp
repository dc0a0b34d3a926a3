#include "KWeightingBlock.h"

#include "BlockTestRig.h"
#include "KWeightingCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr const char* kTypeParm = "45333ECD";

// ITU-R BS.1770-4 Table 1 (high shelf) and Table 2 (RLB high-pass) at 48 kHz,
// as the standard prints them.
constexpr BiquadCoefficients kShelf48k{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                       0.73248077421585};
constexpr BiquadCoefficients kRlb48k{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
// The same sections carried to 44.1 kHz without prewarping, to ten significant digits.
constexpr BiquadCoefficients kShelf44k1{1.530880324, -2.651351293, 1.169344026, -1.663901800, 0.7127748581};
constexpr BiquadCoefficients kRlb44k1{0.9995600666, -1.999120133, 0.9995600666, -1.989169678, 0.9891990399};

// A direct-form-I biquad written out plainly, as the reference the block must match.
struct ReferenceSection
{
    BiquadCoefficients k;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double run(double x)
    {
        const double y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// |H(e^jw)| in dB of a biquad at f for rate fs.
double responseDb(const BiquadCoefficients& k, double frequencyHz, double sampleRateHz)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / sampleRateHz);
    const std::complex<double> z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((k.b0 + k.b1 * z1 + k.b2 * z2) / (1.0 + k.a1 * z1 + k.a2 * z2)));
}

// The BS.1770 curve: the standard's 48 kHz sections evaluated at f.
double bs1770ResponseDb(int type, double frequencyHz)
{
    const double shelf = responseDb(kShelf48k, frequencyHz, 48000.0);
    const double rlb = responseDb(kRlb48k, frequencyHz, 48000.0);
    return type == 0 ? rlb : type == 1 ? shelf : shelf + rlb;
}

const char* const kTypeNames[] = {"RLB", "HIGH_SHELF", "RLB_PLUS_HIGH_SHELF"};

// Gain in dB of the block for a unit sine at f: one second to settle, then the
// amplitude from the correlation with sine and cosine over one further second
// (a whole number of periods for whole-hertz frequencies).
double measureGainDb(BlockTestRig<SR7B382C00>& rig, double frequencyHz, double sampleRateHz)
{
    const int samplesPerSecond = static_cast<int>(sampleRateHz);
    const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRateHz;
    double inPhase = 0.0;
    double quadrature = 0.0;
    for (int n = 0; n < 2 * samplesPerSecond; ++n)
    {
        const double y = rig.Run(std::sin(w * n));
        if (n >= samplesPerSecond)
        {
            inPhase += y * std::sin(w * n);
            quadrature += y * std::cos(w * n);
        }
    }
    const double amplitude = 2.0 / samplesPerSecond * std::hypot(inPhase, quadrature);
    return 20.0 * std::log10(amplitude);
}

using ResponseCase = std::tuple<int, double, double>; // type, local rate in Hz, frequency in Hz

class KWeightingResponseTest : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P(KWeightingResponseTest, FollowsTheBs1770Curve)
{
    const auto [type, sampleRateHz, frequencyHz] = GetParam();
    BlockTestRig<SR7B382C00> rig(1, sampleRateHz);
    rig.block.SetDataParm(kTypeParm, kTypeNames[type]);
    rig.Start();
    // At 48 kHz the block runs the standard's own sections. At 44.1 kHz the
    // bilinear mapping without prewarping bends the curve by at most 0.004 dB below 15 kHz.
    const double toleranceDb = sampleRateHz == 48000.0 ? 1e-4 : 0.005;
    EXPECT_NEAR(measureGainDb(rig, frequencyHz, sampleRateHz), bs1770ResponseDb(type, frequencyHz), toleranceDb);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, KWeightingResponseTest,
    ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(48000.0, 44100.0),
                       ::testing::Values(20.0, 100.0, 997.0, 2000.0, 10000.0, 15000.0)),
    [](const ::testing::TestParamInfo<ResponseCase>& info) {
        return std::string(kTypeNames[std::get<0>(info.param)]) + "_" +
               std::to_string(static_cast<int>(std::get<1>(info.param))) + "Hz_at_" +
               std::to_string(static_cast<int>(std::get<2>(info.param))) + "Hz";
    });

TEST(KWeighting, GainAt997HzIsTheBs1770Offset)
{
    // BS.1770 subtracts 0.691 dB so that a 0 dBFS sine at 997 Hz reads -3.01 LKFS:
    // the K-weighting's gain there.
    for (double sampleRateHz : {48000.0, 44100.0})
    {
        BlockTestRig<SR7B382C00> rig(1, sampleRateHz);
        rig.Start();
        EXPECT_NEAR(measureGainDb(rig, 997.0, sampleRateHz), 0.691, 0.0015) << sampleRateHz;
    }
}

void expectCoefficientsNear(const BiquadCoefficients& actual, const BiquadCoefficients& expected,
                            double relativeTolerance, const std::string& what)
{
    const double actualValues[] = {actual.b0, actual.b1, actual.b2, actual.a1, actual.a2};
    const double expectedValues[] = {expected.b0, expected.b1, expected.b2, expected.a1, expected.a2};
    const char* names[] = {"b0", "b1", "b2", "a1", "a2"};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(actualValues[i], expectedValues[i], std::fabs(expectedValues[i]) * relativeTolerance)
            << what << " " << names[i];
}

TEST(KWeighting, CoefficientsFollowTheLocalRate)
{
    SR7B382C00 block(makeRecord(5, 5));
    // The type callback waits for the sample rate.
    EXPECT_TRUE(block.IsDataParmPending(kTypeParm));
    block.SetLocalSampleRate(44100.0);
    EXPECT_FALSE(block.IsDataParmPending(kTypeParm));
    // Half a unit in the tenth significant digit.
    expectCoefficientsNear(block.GetShelfCoefficients(), kShelf44k1, 5e-10, "shelf at 44.1 kHz");
    expectCoefficientsNear(block.GetRlbCoefficients(), kRlb44k1, 5e-10, "RLB at 44.1 kHz");
    block.SetLocalSampleRate(48000.0);
    expectCoefficientsNear(block.GetShelfCoefficients(), kShelf48k, 1e-13, "shelf at 48 kHz");
    expectCoefficientsNear(block.GetRlbCoefficients(), kRlb48k, 1e-13, "RLB at 48 kHz");
}

class KWeightingTest : public ::testing::Test
{
protected:
    KWeightingTest()
    {
        shelf.k = kShelf48k;
        rlb.k = kRlb48k;
    }

    // The block maps the standard's sections to its rate and back, which may
    // move their last bits; the output follows the printed sections that closely.
    static constexpr double kReferenceTolerance = 1e-12;

    BlockTestRig<SR7B382C00> rig{5, 48000.0};
    ReferenceSection shelf;
    ReferenceSection rlb;
    std::mt19937 random{2024};
    std::uniform_real_distribution<double> noise{-1.0, 1.0};
};

TEST_F(KWeightingTest, EveryChannelMatchesThePlainCascade)
{
    rig.Start();
    std::vector<ReferenceSection> shelves(5, shelf);
    std::vector<ReferenceSection> rlbs(5, rlb);
    for (int n = 0; n < 2000; ++n)
    {
        std::vector<double> inputs(5);
        for (double& x : inputs)
            x = noise(random);
        const std::vector<double> outputs = rig.RunFrame(inputs);
        for (int c = 0; c < 5; ++c)
            ASSERT_NEAR(outputs[c], rlbs[c].run(shelves[c].run(inputs[c])), kReferenceTolerance)
                << "frame " << n << " channel " << c;
    }
}

TEST_F(KWeightingTest, ConstantInputDecaysToZero)
{
    rig.block.SetDataParm(kTypeParm, "RLB");
    rig.Start();
    double y = 1.0;
    for (int n = 0; n < 48000; ++n)
        y = rig.Run(1.0);
    EXPECT_NEAR(y, 0.0, 1e-9);
}

TEST_F(KWeightingTest, TypeTextsAreComparedExactly)
{
    rig.block.SetLocalSampleRate(44100.0);
    const double shelfB0 = rig.block.GetShelfCoefficients().b0;
    for (const char* text : {"rlb", "RLB_PLUS_HIGH_SHELF ", "", "HIGH SHELF"})
    {
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kTypeParm, text); }), "A58512B1") << '"' << text << '"';
        EXPECT_EQ(rig.block.GetFilterType(), 2);
        EXPECT_EQ(rig.block.GetShelfCoefficients().b0, shelfB0);
    }
    auto number = std::make_unique<SRDataObject>(1.0);
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kTypeParm, std::move(number)); }), "A58512B1");
}

TEST_F(KWeightingTest, SwitchingTypeKeepsEachSectionsState)
{
    rig.Start();
    auto runAndCompare = [&](int frames, auto reference) {
        for (int n = 0; n < frames; ++n)
        {
            const double x = noise(random);
            ASSERT_NEAR(rig.Run(x), reference(x), kReferenceTolerance) << "frame " << n;
        }
    };
    runAndCompare(300, [&](double x) { return rlb.run(shelf.run(x)); });
    rig.block.SetDataParm(kTypeParm, "RLB"); // the RLB section carries on; the shelf freezes
    runAndCompare(300, [&](double x) { return rlb.run(x); });
    rig.block.SetDataParm(kTypeParm, "HIGH_SHELF"); // the shelf resumes where it stopped
    runAndCompare(300, [&](double x) { return shelf.run(x); });
}

TEST_F(KWeightingTest, StartClearsBothSections)
{
    rig.Start();
    for (int n = 0; n < 100; ++n)
        rig.Run(noise(random));
    rig.Stop();
    rig.Start();
    EXPECT_NEAR(rig.Run(0.5), 1.0 * (1.53512485958697 * 0.5), 1e-14);
}

TEST(KWeightingConstruction, RefusesUnequalChannelCounts)
{
    EXPECT_EQ(ThrownText([] { SR7B382C00 block(makeRecord(5, 6)); }), "E4C40828");
}
} // namespace
