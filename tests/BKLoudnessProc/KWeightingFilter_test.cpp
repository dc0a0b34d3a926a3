#include "KWeightingFilter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

using bkloudness::BiquadCoefficients;
using bkloudness::KWeightingFilter;

// ITU-R BS.1770-4, Table 1 (stage 1, shelving) and Table 2 (stage 2, high-pass), 48 kHz.
TEST(KWeightingFilter, UsesTheStandardCoefficientsAt48kHz)
{
    const BiquadCoefficients shelf = KWeightingFilter::designShelf(48000.0);
    EXPECT_DOUBLE_EQ(shelf.b0, 1.53512485958697);
    EXPECT_DOUBLE_EQ(shelf.b1, -2.69169618940638);
    EXPECT_DOUBLE_EQ(shelf.b2, 1.19839281085285);
    EXPECT_DOUBLE_EQ(shelf.a1, -1.69065929318241);
    EXPECT_DOUBLE_EQ(shelf.a2, 0.73248077421585);
    const BiquadCoefficients highPass = KWeightingFilter::designHighPass(48000.0);
    EXPECT_EQ(highPass.b0, 1.0);
    EXPECT_EQ(highPass.b1, -2.0);
    EXPECT_EQ(highPass.b2, 1.0);
    EXPECT_DOUBLE_EQ(highPass.a1, -1.99004745483398);
    EXPECT_DOUBLE_EQ(highPass.a2, 0.99007225036621);
}

double magnitudeDb(const BiquadCoefficients& c, double hz, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2)));
}

double kWeightingDb(double hz, double rate)
{
    return magnitudeDb(KWeightingFilter::designShelf(rate), hz, rate) + magnitudeDb(KWeightingFilter::designHighPass(rate), hz, rate);
}

class KWeightingAcrossRates : public testing::TestWithParam<double> {};

// Moved to each rate through the analog domain, the response in the audio band matches the 48 kHz
// response of the standard.
TEST_P(KWeightingAcrossRates, MatchesThe48kHzResponse)
{
    const double rate = GetParam();
    // Below 500 Hz the mapping through the analog domain is exact.
    EXPECT_NEAR(kWeightingDb(60.0, rate), kWeightingDb(60.0, 48000.0), 1e-3);
    for (double hz : {20.0, 40.0, 100.0, 500.0, 1000.0, 1700.0, 2000.0, 3000.0, 4000.0, 8000.0, 12000.0, 16000.0})
        EXPECT_NEAR(kWeightingDb(hz, rate), kWeightingDb(hz, 48000.0), 0.02) << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Rates, KWeightingAcrossRates, testing::Values(44100.0, 88200.0, 96000.0, 192000.0),
                         [](const testing::TestParamInfo<double>& info) { return std::to_string(static_cast<int>(info.param)); });

// Filtering a long 1 kHz sine gives the mean square that the -0.691 dB offset expects: a sine at
// -20 dBFS reads -23.01 dB RMS, +0.691 dB K-filter gain at 1 kHz.
TEST(KWeightingFilter, GainAt1kHzIsWhatTheLoudnessOffsetCompensates)
{
    constexpr int rate = 48000;
    KWeightingFilter filter;
    filter.prepare(rate);
    const std::vector<float> sine = bktest::Programme(rate, 1).sine(1000.0, 1.0, -20.0).channels()[0];
    filter.processSumOfSquares(sine.data(), rate);  // settle the high-pass
    const double meanSquare = filter.processSumOfSquares(sine.data(), rate) / rate;
    EXPECT_NEAR(-0.691 + 10.0 * std::log10(meanSquare), 20.0 * std::log10(0.1 / std::sqrt(2.0)), 0.01);
}

// One NaN in a long programme must not silence the rest of it.
TEST(KWeightingFilter, RecoversFromANonFiniteSample)
{
    constexpr int rate = 48000;
    KWeightingFilter filter;
    filter.prepare(rate);
    const std::vector<float> sine = bktest::Programme(rate, 1).sine(1000.0, 1.0, -20.0).channels()[0];
    const double clean = (filter.processSumOfSquares(sine.data(), rate), filter.processSumOfSquares(sine.data(), rate));
    std::vector<float> broken = sine;
    broken[100] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(filter.processSumOfSquares(broken.data(), rate), 0.0);
    filter.processSumOfSquares(sine.data(), rate);
    EXPECT_NEAR(filter.processSumOfSquares(sine.data(), rate), clean, clean * 1e-6);
}

// Two channels filtered side by side give each exactly what it gets alone, stretch after stretch;
// a NaN in one of them starts that one afresh and leaves the other as it is.
TEST(KWeightingFilter, TwoChannelsSideBySideGiveEachExactlyItsOwnResult)
{
    for (const int rate : {44100, 48000, 96000}) {
        const bktest::Programme programme = bktest::Programme(rate, 1).sine(997.0, 1.0, -12.0);
        const std::vector<float>& sine = programme.channels()[0];
        std::vector<float> noise(sine.size());
        std::mt19937 random(1770);
        std::normal_distribution<float> gauss(0.0f, 0.25f);
        for (float& sample : noise)
            sample = gauss(random);
        std::vector<float> broken = noise;
        broken[rate / 2 + 3] = std::numeric_limits<float>::quiet_NaN();

        KWeightingFilter pairFirst, pairSecond, aloneFirst, aloneSecond;
        for (KWeightingFilter* filter : {&pairFirst, &pairSecond, &aloneFirst, &aloneSecond})
            filter->prepare(rate);
        // Stretches of uneven lengths, the NaN in the second channel's third one.
        const int lengths[] = {1, 160, rate / 2 - 161, 147, 4800};
        int at = 0;
        for (const int length : lengths) {
            const float* second = (at <= rate / 2 + 3 && rate / 2 + 3 < at + length) ? broken.data() : noise.data();
            double sums[2];
            KWeightingFilter::processPairSumOfSquares(pairFirst, sine.data() + at, pairSecond, second + at, length, sums);
            EXPECT_EQ(sums[0], aloneFirst.processSumOfSquares(sine.data() + at, length)) << rate << " Hz at " << at;
            EXPECT_EQ(sums[1], aloneSecond.processSumOfSquares(second + at, length)) << rate << " Hz at " << at;
            at += length;
        }
    }
}

} // namespace
