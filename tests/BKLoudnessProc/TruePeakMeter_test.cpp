#include "TruePeakMeter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using bktest::amplitudeToDb;

std::vector<float> fadedSine(double fractionOfRate, double phase, int frames, double amplitude)
{
    bktest::Programme programme(48000, 1);
    programme.sine(fractionOfRate * 48000, static_cast<double>(frames) / 48000, bktest::amplitudeToDb(amplitude), phase);
    bktest::fadeInAndOut(programme, 0.005);
    return programme.channels()[0];
}

double meterPeak(const std::vector<float>& x, const std::vector<int>& splits)
{
    bkloudness::TruePeakMeter meter;
    meter.prepare(48000, 48000.0);
    size_t next = 0;
    for (size_t done = 0; done < x.size(); ++next) {
        const size_t n = std::min(x.size() - done, static_cast<size_t>(splits[next % splits.size()]));
        meter.process(x.data() + done, static_cast<int>(n));
        done += n;
    }
    return meter.truePeak();
}

class TruePeakAccuracy : public testing::TestWithParam<double> {};

// Plain 4-fold oversampling under-reads a sine at 0.45 of the rate by up to 0.55 dB; the meter must
// stay within 0.1 dB of a 16-fold reference there (it is designed for 0.01 dB).
TEST_P(TruePeakAccuracy, AgreesWithA16FoldReferenceOnSines)
{
    const double fraction = GetParam();
    std::mt19937 random(static_cast<uint32_t>(fraction * 1e6));
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    for (int trial = 0; trial < 3; ++trial) {
        const std::vector<float> x = fadedSine(fraction, phase(random), 2400, 0.7);
        const double reference = bktest::referenceTruePeak(x);
        const double measured = meterPeak(x, {2400});
        EXPECT_NEAR(amplitudeToDb(measured), amplitudeToDb(reference), 0.1);
        EXPECT_NEAR(amplitudeToDb(measured), amplitudeToDb(0.7), 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(FractionsOfTheRate, TruePeakAccuracy, testing::Values(0.01, 0.05, 0.1, 0.2, 0.25, 0.3, 0.35, 0.4, 0.43, 0.45),
                         [](const testing::TestParamInfo<double>& info) {
                             return "Rate" + std::to_string(static_cast<int>(std::lround(info.param * 1000))) + "Permille";
                         });

TEST(TruePeakMeter, SameResultWhateverTheSplit)
{
    bktest::Programme programme(48000, 1);
    programme.bandLimitedNoise(0.3, -12.0, 5);
    const std::vector<float>& x = programme.channels()[0];
    const double whole = meterPeak(x, {48000});
    EXPECT_EQ(meterPeak(x, {1}), whole);
    EXPECT_EQ(meterPeak(x, {1, 2, 4, 8, 12, 13, 25}), whole);
    EXPECT_EQ(meterPeak(x, {4799, 3}), whole);
}

// A lone sample reconstructs as a sinc, whose peak is the sample itself.
TEST(TruePeakMeter, LoneSampleReadsItsOwnValue)
{
    std::vector<float> x(1000, 0.0f);
    x[500] = -0.5f;
    EXPECT_NEAR(meterPeak(x, {1000}), 0.5, 1e-6);
}

// A tone cut at full level rings above its amplitude at the cut; the signal is silent before its
// first and after its last sample, so the meter must read those rings (the reference does too).
class TruePeakRing : public testing::TestWithParam<bool> {};

TEST_P(TruePeakRing, ReadsTheRingOfAnAbruptCut)
{
    const bool atStart = GetParam();
    std::vector<float> x(960);
    for (size_t i = 0; i < x.size(); ++i) {
        const float value = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 0.4 * static_cast<double>(i) + 1.0));
        // Only the cut under test is abrupt; the other end fades.
        const double fade = std::min(1.0, static_cast<double>(atStart ? x.size() - 1 - i : i) / 200.0);
        x[i] = static_cast<float>(value * fade);
    }
    const double reference = bktest::referenceTruePeak(x);
    EXPECT_GT(reference, 0.5 * 1.01);
    EXPECT_NEAR(amplitudeToDb(meterPeak(x, {100})), amplitudeToDb(reference), 0.05);
}

// A short high burst that starts at its loudest reconstructs highest just before its first sample.
TEST(TruePeakMeter, ReadsTheRingBeforeTheFirstSample)
{
    std::vector<float> x(200, 0.0f);
    for (int j = 0; j < 6; ++j)
        x[static_cast<size_t>(j)] = static_cast<float>(0.25 * std::cos(2.0 * std::numbers::pi * 0.45 * j) * (1.0 - j / 6.0));
    const double reference = bktest::referenceTruePeak(x);
    EXPECT_GT(reference, 0.25 * 1.1);
    EXPECT_NEAR(amplitudeToDb(meterPeak(x, {3})), amplitudeToDb(reference), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Cuts, TruePeakRing, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "AtTheStart" : "AtTheEnd"; });

TEST(TruePeakMeter, SilenceReadsZeroAndSamplePeakIsExact)
{
    bkloudness::TruePeakMeter meter;
    meter.prepare(64, 48000.0);
    std::vector<float> x(64, 0.0f);
    meter.process(x.data(), 64);
    EXPECT_EQ(meter.truePeak(), 0.0);
    x[10] = 0.25f;
    x[11] = -0.375f;
    meter.process(x.data(), 64);
    EXPECT_EQ(meter.samplePeak(), 0.375);
}

} // namespace
