// The measurement engine end to end: what it reads for generated programmes, and allocation on
// the audio path (a reader thread beside the processing: LoudnessEngineRadarReader_test.cpp).

#include "LoudnessEngineRig.h"

#include "Bs1770Reference.h"
#include "CountedAllocations.h"
#include "LoudnessDescriptorOutputs.h"
#include "LoudnessVariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace
{
// 20 log10(1e-15): the level the graph gives a silent channel.
constexpr float kSilentLevelDb = -300.0f;

int framesOf(double seconds, double sampleRateHz)
{
    return static_cast<int>(std::lround(seconds * sampleRateHz));
}

float largestOf(const std::vector<float>& trace, std::size_t from)
{
    return *std::max_element(trace.begin() + static_cast<std::ptrdiff_t>(from), trace.end());
}

bool allFinite(const std::vector<float>& trace)
{
    return std::all_of(trace.begin(), trace.end(), [](float value) { return std::isfinite(value); });
}

// --- A 1 kHz sine at -23 dBFS on both stereo channels, 20 s --------------------

class StereoSine : public ::testing::TestWithParam<LoudnessVariant>
{
};

TEST_P(StereoSine, ReadsMinus23OnEveryOutput)
{
    const double rate = GetParam().sampleRateHz;
    const double amplitude = amplitudeOfDbfs(-23.0);
    PlanarSignal signal = silentSignal(2, framesOf(20.0, rate));
    addSineTo(signal, 0, 1000.0, rate, amplitude);
    addSineTo(signal, 1, 1000.0, rate, amplitude);
    EngineRig rig;
    rig.SetUp(static_cast<float>(rate), 2);
    const EngineTrace trace = rig.Run(signal, 4096);
    const auto last = [&](int output) { return trace[static_cast<std::size_t>(output)].back(); };

    // EBU Tech 3341 reads -23.0 LUFS here; the product subtracts 0.697 where
    // BS.1770 has 0.691, so it reads the K-weighted power of the published
    // filter minus 0.697 (-22.999 at 48 kHz). At 88.2 and 96 kHz the
    // decimator's low-pass adds its passband ripple, about +0.02 dB at 1 kHz.
    const double expected = expectedSineLoudness(amplitude, 1000.0, 2);
    const double pathTolerance = GetParam().sampleRateHz > 50000.0 ? 0.03 : 0.002;
    EXPECT_NEAR(last(LoudnessOutputMomentary), expected, pathTolerance);
    EXPECT_NEAR(last(LoudnessOutputShortTerm), expected, pathTolerance);
    // The window levels are 10 log10(mean + 1e-15) - 0.6881: 0.0089 above.
    EXPECT_NEAR(last(LoudnessOutputLongWindow), expected + 0.697 - 0.6881, pathTolerance);
    EXPECT_NEAR(last(LoudnessOutputShortWindowMaximum), expected + 0.697 - 0.6881, pathTolerance);
    // The histograms return bin centres (0.05 dB bins): within EBU's 0.1 LU.
    EXPECT_NEAR(last(LoudnessOutputIntegrated), -23.0, 0.1);
    EXPECT_EQ(last(LoudnessOutputIntegratedSecondGate), 0.0f); // gating mode 1: one gate
    // A steady tone has no range; its percentiles lie in neighbouring 0.1 dB bins.
    const float range = last(LoudnessOutputRangeHighPercentile) - last(LoudnessOutputRangeLowPercentile);
    EXPECT_GE(range, 0.0f);
    EXPECT_LE(range, 0.1f + 1e-4f);
    EXPECT_NEAR(last(LoudnessOutputRangeLowPercentile), -23.0, 0.1);
    EXPECT_EQ(last(LoudnessOutputRangeGatedMean), 0.0f); // gating mode 1: no range gates
    // The true peak of a -23 dBFS sine, overall and as the largest level of each channel.
    EXPECT_NEAR(last(LoudnessOutputOverallTruePeak), -23.0, 0.01);
    const std::size_t lastSecond = trace[0].size() - static_cast<std::size_t>(rate);
    EXPECT_NEAR(largestOf(trace[LoudnessOutputChannelLevel1], lastSecond), -23.0, 0.01);
    EXPECT_NEAR(largestOf(trace[LoudnessOutputChannelLevel1 + 1], lastSecond), -23.0, 0.01);
    for (int output = LoudnessOutputChannelLevel1 + 2; output <= LoudnessOutputChannelLevel6; ++output)
        EXPECT_EQ(last(output), kSilentLevelDb) << output;
    EXPECT_EQ(last(LoudnessOutputConstantZero), 0.0f);
    for (const std::vector<float>& output : trace)
        EXPECT_TRUE(allFinite(output));
}

INSTANTIATE_TEST_SUITE_P(AllRates, StereoSine, ::testing::ValuesIn(kLoudnessVariants),
                         [](const auto& info) { return std::string(info.param.algorithmName).substr(33); });

// --- EBU Tech 3342 case 1 -----------------------------------------------------

// 20 s at -20 dBFS then 20 s at -30 dBFS, stereo 1 kHz: LRA 10 LU within 1 LU.
TEST(LoudnessEngineMeasurement, Tech3342Case1ReadsARangeOf10)
{
    const double rate = 48000.0;
    PlanarSignal signal = silentSignal(2, framesOf(40.0, rate));
    const auto half = static_cast<std::size_t>(framesOf(20.0, rate));
    for (int c = 0; c < 2; ++c)
    {
        addSineTo(signal, c, 1000.0, rate, amplitudeOfDbfs(-20.0), 0, half);
        addSineTo(signal, c, 1000.0, rate, amplitudeOfDbfs(-30.0), half);
    }
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    const EngineTrace trace = rig.Run(signal, 4800);
    const float range =
        trace[LoudnessOutputRangeHighPercentile].back() - trace[LoudnessOutputRangeLowPercentile].back();
    EXPECT_NEAR(range, 10.0, 1.0);
    EXPECT_NEAR(trace[LoudnessOutputShortWindowMaximum].back(), -20.0, 0.05);
}

// --- 5.1 ------------------------------------------------------------------------

EngineTrace surroundRun(const std::vector<int>& toneChannels)
{
    PlanarSignal signal = silentSignal(6, framesOf(8.0, 48000.0));
    for (int channel : toneChannels)
        addSineTo(signal, channel, 1000.0, 48000.0, amplitudeOfDbfs(-23.0));
    EngineRig rig;
    rig.SetUp(48000.0f, 6);
    return rig.Run(signal, 2048);
}

// A surround channel weighs 1.41: 10 log10 1.41 = 1.4922 dB above a front channel.
TEST(LoudnessEngineMeasurement, ALeftSurroundToneReads1Point4922AboveTheSameOnTheLeft)
{
    const EngineTrace left = surroundRun({0});
    const EngineTrace leftSurround = surroundRun({4});
    EXPECT_NEAR(leftSurround[LoudnessOutputMomentary].back() - left[LoudnessOutputMomentary].back(), 1.4922, 0.0005);
    EXPECT_NEAR(leftSurround[LoudnessOutputShortTerm].back() - left[LoudnessOutputShortTerm].back(), 1.4922, 0.0005);
    // Integrated values are bin centres of 0.05 dB.
    EXPECT_NEAR(leftSurround[LoudnessOutputIntegrated].back() - left[LoudnessOutputIntegrated].back(), 1.4922, 0.05);
    EXPECT_EQ(leftSurround[LoudnessOutputChannelLevel1 + 4].back(), left[LoudnessOutputChannelLevel1].back());
}

// The low-frequency channel has its own level and no part in any loudness or the overall true peak.
TEST(LoudnessEngineMeasurement, TheLowFrequencyChannelAddsNoLoudness)
{
    const EngineTrace left = surroundRun({0});
    const EngineTrace leftAndLfe = surroundRun({0, 3});
    for (int output = LoudnessOutputMomentary; output <= LoudnessOutputOverallTruePeak; ++output)
        EXPECT_EQ(leftAndLfe[static_cast<std::size_t>(output)], left[static_cast<std::size_t>(output)]) << output;
    EXPECT_NEAR(largestOf(leftAndLfe[LoudnessOutputChannelLevel1 + 3], 40000), -23.0, 0.01);

    const EngineTrace lfeAlone = surroundRun({3});
    EXPECT_LT(lfeAlone[LoudnessOutputMomentary].back(), -200.0f);
    EXPECT_EQ(lfeAlone[LoudnessOutputIntegrated].back(), -120.0f); // nothing collected: the initial value
    EXPECT_EQ(lfeAlone[LoudnessOutputOverallTruePeak].back(), kSilentLevelDb);
}

// --- Non-finite input -------------------------------------------------------------

// A 10 ms burst of NaN and infinity enters as silence; the measurement goes on.
TEST(LoudnessEngineMeasurement, ANonFiniteBurstDoesNotStopTheMeasurement)
{
    const double rate = 48000.0;
    PlanarSignal clean = silentSignal(2, framesOf(20.0, rate));
    addSineTo(clean, 0, 1000.0, rate, amplitudeOfDbfs(-23.0));
    addSineTo(clean, 1, 1000.0, rate, amplitudeOfDbfs(-23.0));
    PlanarSignal burst = clean;
    const auto burstStart = static_cast<std::size_t>(framesOf(10.0, rate));
    for (std::size_t n = burstStart; n < burstStart + static_cast<std::size_t>(framesOf(0.01, rate)); ++n)
    {
        burst[0][n] = std::numeric_limits<float>::quiet_NaN();
        burst[1][n] = n % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    EngineRig cleanRig;
    cleanRig.SetUp(48000.0f, 2);
    const EngineTrace expected = cleanRig.Run(clean, 1024);
    EngineRig burstRig;
    burstRig.SetUp(48000.0f, 2);
    const EngineTrace trace = burstRig.Run(burst, 1024);

    for (const std::vector<float>& output : trace)
        EXPECT_TRUE(allFinite(output));
    // The momentary loudness dips while the 0.4 s window holds the gap, then returns.
    const auto afterGap = burstStart + static_cast<std::size_t>(framesOf(0.2, rate));
    EXPECT_LT(trace[LoudnessOutputMomentary][afterGap], expected[LoudnessOutputMomentary][afterGap] - 0.05f);
    EXPECT_NEAR(trace[LoudnessOutputMomentary].back(), expected[LoudnessOutputMomentary].back(), 1e-4);
    EXPECT_NEAR(trace[LoudnessOutputShortTerm].back(), expected[LoudnessOutputShortTerm].back(), 1e-4);
    EXPECT_NEAR(trace[LoudnessOutputIntegrated].back(), expected[LoudnessOutputIntegrated].back(), 0.01);
    EXPECT_NEAR(trace[LoudnessOutputChannelLevel1].back(), expected[LoudnessOutputChannelLevel1].back(), 1e-4);
}

// --- Allocation ---------------------------------------------------------------

// Two minutes of programme in blocks of 512 after the first block: no
// allocation, the 60-per-second histogram updates and the radar feed included.
TEST(LoudnessEngineMeasurement, ProcessingAllocatesNothingAfterTheFirstBlock)
{
    const double rate = 48000.0;
    PlanarSignal signal = silentSignal(2, framesOf(120.0, rate));
    std::mt19937 random(1770);
    std::normal_distribution<double> noise(0.0, 0.05);
    for (auto& channel : signal)
        for (float& sample : channel)
            sample = static_cast<float>(noise(random));
    EngineRig rig;
    const long beforeSetUp = allocationCount.load();
    rig.SetUp(48000.0f, 2);
    ASSERT_GT(allocationCount.load(), beforeSetUp) << "the counter does not see the engine's allocations";
    std::vector<const float*> channels(2);
    long before = 0;
    for (std::size_t start = 0; start < signal[0].size(); start += 512)
    {
        channels[0] = signal[0].data() + start;
        channels[1] = signal[1].data() + start;
        ASSERT_EQ(ProcessLoudnessEngine(&rig.handle, channels.data(), 512), kLoudnessEngineOk);
        if (start == 0)
            before = allocationCount.load();
    }
    EXPECT_EQ(allocationCount.load() - before, 0);
    RadarHistoryView view{};
    const long beforeRead = allocationCount.load();
    EXPECT_EQ(GetRadarHistory(&rig.handle, 0, &view), kLoudnessEngineOk);
    EXPECT_EQ(allocationCount.load() - beforeRead, 0);
    EXPECT_GT(rig.Engine().outputBuffers[LoudnessOutputIntegrated][511], -60.0f); // measured, not idle
}
} // namespace
