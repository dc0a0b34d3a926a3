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

// |H(e^jw)| in dB of a biquad given as numerator and denominator, at f for rate fs.
double responseDb(const double (&b)[3], const double (&a)[3], double frequencyHz, double sampleRateHz)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / sampleRateHz);
    const std::complex<double> z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2)));
}

// The BS.1770 curve: the standard's 48 kHz sections evaluated at f.
double bs1770ResponseDb(int type, double frequencyHz)
{
    const double shelf = responseDb(kShelfNumerator48k, kShelfDenominator48k, frequencyHz, 48000.0);
    const double rlb = responseDb(kRlbNumerator48k, kRlbDenominator48k, frequencyHz, 48000.0);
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

TEST(KWeighting, CoefficientsFollowTheLocalRate)
{
    SR7B382C00 block(makeRecord(5, 5));
    // The type callback waits for the sample rate.
    EXPECT_TRUE(block.IsDataParmPending(kTypeParm));
    for (double sampleRateHz : {44100.0, 48000.0})
    {
        block.SetLocalSampleRate(sampleRateHz);
        EXPECT_FALSE(block.IsDataParmPending(kTypeParm));
        const BiquadCoefficients shelf = kWeightingShelfFor(sampleRateHz);
        const BiquadCoefficients rlb = kWeightingRlbFor(sampleRateHz);
        EXPECT_EQ(block.GetShelfCoefficients().b0, shelf.b0);
        EXPECT_EQ(block.GetShelfCoefficients().a2, shelf.a2);
        EXPECT_EQ(block.GetRlbCoefficients().b1, rlb.b1);
        EXPECT_EQ(block.GetRlbCoefficients().a1, rlb.a1);
    }
    EXPECT_NEAR(block.GetShelfCoefficients().b0, 1.53512485958697, 1e-14);
}

class KWeightingTest : public ::testing::Test
{
protected:
    KWeightingTest()
    {
        shelf.k = kWeightingShelfFor(48000.0);
        rlb.k = kWeightingRlbFor(48000.0);
    }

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
            ASSERT_EQ(outputs[c], rlbs[c].run(shelves[c].run(inputs[c]))) << "frame " << n << " channel " << c;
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
            ASSERT_EQ(rig.Run(x), reference(x)) << "frame " << n;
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
    EXPECT_EQ(rig.Run(0.5), rlb.k.b0 * (shelf.k.b0 * 0.5));
}

TEST(KWeightingConstruction, RefusesUnequalChannelCounts)
{
    EXPECT_EQ(ThrownText([] { SR7B382C00 block(makeRecord(5, 6)); }), "E4C40828");
}
} // namespace
