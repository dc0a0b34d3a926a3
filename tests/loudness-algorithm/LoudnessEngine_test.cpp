// The measurement engine's interface: states, arguments, configuration, the
// fade-in, the buffers, the radar feed, and what happens after the framework
// refuses a set-up or a restart.

#include "LoudnessEngineRig.h"

#include "LoudnessDescriptorOutputs.h"
#include "SRAlgorithmManager.h"
#include "SRDataObject.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
// Block and parameter keys passed to the manager's GetParameter and SetParameter; the tests use
// them only as keys, as they stand.
constexpr const char* kLongWindow = "79668E51";
constexpr const char* kShortWindow = "F6DF053C";
constexpr const char* kWindowLength = "41195FAF";
constexpr const char* kIntegratedHistogram = "2C4E5490";
constexpr const char* kRangeHistogram = "3B34B0DD";
constexpr const char* kGates = "47159343";
constexpr const char* kIoBlock = "825B9222";
constexpr const char* kInitialOutputs = "E28E4FAB";
// Fed to set-up and to each configuration field, to check that NaN is refused as out of range like
// any other value outside the bounds.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares the structures byte for byte, so a NaN field equals only an identical NaN, and every
// field must match at once.
bool sameConfig(const LoudnessEngineConfig& a, const LoudnessEngineConfig& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Returns the object the manager holds, not a copy. The tests compare these pointers across calls:
// the same pointer means no new value was sent for that parameter.
const SRDataObject* parameter(EngineRig& rig, const char* block, const char* name)
{
    return rig.Engine().manager->GetParameter(block, name);
}

// The first double of the window-length parameter, in samples at the integrators' rate. For
// example, 3 s at 48 kHz reads 144000.
double windowLength(EngineRig& rig, const char* block)
{
    return parameter(rig, block, kWindowLength)->Doubles()[0];
}

// Uses EXPECT, not ASSERT, so a refused read fails the test but still returns the zero-initialised
// config and lets the caller go on comparing.
LoudnessEngineConfig storedConfig(EngineRig& rig)
{
    LoudnessEngineConfig config{};
    EXPECT_EQ(GetLoudnessEngineConfig(&rig.handle, &config), kLoudnessEngineOk);
    return config;
}

// One radar history as the editor reads it.
struct RadarRead
{
    // Copied out of the engine, so a read taken before more processing stays as it was when read.
    std::vector<float> values;
    int position;
};

// Copies kSlotCount values from the view's pointer, together with its write position. The call's
// code is checked, so a read during a refused state fails the test.
RadarRead readRadar(EngineRig& rig, int index)
{
    RadarHistoryView view{};
    EXPECT_EQ(GetRadarHistory(&rig.handle, index, &view), kLoudnessEngineOk);
    return {std::vector<float>(view.values, view.values + RadarHistory::kSlotCount), view.position};
}

// Unlike rig.Run, returns the engine's code instead of expecting success, and frames may differ
// from the signal's length. The tests pass 0 and -5 this way.
int process(EngineRig& rig, const PlanarSignal& signal, int frames)
{
    std::vector<const float*> channels;
    for (const auto& channel : signal)
        channels.push_back(channel.data());
    return ProcessLoudnessEngine(&rig.handle, channels.data(), frames);
}

// --- States -----------------------------------------------------------------

TEST(LoudnessEngine, AnEngineNeverSetUpAnswersMinusOneAndHoldsNothing)
{
    EngineRig rig;
    const PlanarSignal signal = silentSignal(2, 64);
    // Non-zero in every field, so any write by a refused GetLoudnessEngineConfig would show
    // against untouched.
    LoudnessEngineConfig config{1.0f, 2, 3.0f, 4.0f, 5.0f};
    const LoudnessEngineConfig untouched = config;
    RadarHistoryView view{};

    EXPECT_EQ(process(rig, signal, 64), kLoudnessEngineNotSetUp);
    EXPECT_EQ(GetRadarHistory(&rig.handle, 0, &view), kLoudnessEngineNotSetUp);
    EXPECT_EQ(GetLoudnessEngineConfig(&rig.handle, &config), kLoudnessEngineNotSetUp);
    EXPECT_TRUE(sameConfig(config, untouched));
    EXPECT_EQ(ConfigureLoudnessEngine(&rig.handle, &kDefaultLoudnessEngineConfig), kLoudnessEngineNotSetUp);
    EXPECT_EQ(ResetLoudnessEngine(&rig.handle), kLoudnessEngineNotSetUp);
    // Before any set-up there is no manager and no buffer room at all.
    EXPECT_EQ(rig.Engine().manager, nullptr);
    EXPECT_EQ(rig.Engine().capacityFrames, 0);
}

TEST(LoudnessEngine, ASetUpStartsTheAlgorithmWithTheDefaultConfiguration)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    EXPECT_TRUE(rig.Engine().manager->IsStreaming());
    EXPECT_TRUE(sameConfig(storedConfig(rig), kDefaultLoudnessEngineConfig));
    EXPECT_EQ(windowLength(rig, kLongWindow), 3.0 * 48000.0);
    // Default buffer room is 8192 frames. The radar period is a sixth of a second: 48000 / 6 =
    // 8000 samples.
    EXPECT_EQ(rig.Engine().capacityFrames, 8192);
    EXPECT_EQ(rig.Engine().radarPeriodSamples, 8000.0f);
    EXPECT_EQ(process(rig, silentSignal(2, 100), 100), kLoudnessEngineOk);
    // Zero or negative frame counts are refused even on a running engine with the buffer room to
    // hold them.
    EXPECT_EQ(process(rig, silentSignal(2, 100), 0), kLoudnessEngineOutOfRange);
    EXPECT_EQ(process(rig, silentSignal(2, 100), -5), kLoudnessEngineOutOfRange);
}

struct RefusedSetUpCase
{
    // Used only as the printed and generated test name.
    const char* name;
    float sampleRateHz;
    int channels;
};

// Makes gtest print the case's name instead of its raw bytes in failure messages.
void PrintTo(const RefusedSetUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedSetUp : public ::testing::TestWithParam<RefusedSetUpCase>
{
};

TEST_P(RefusedSetUp, ChangesNothingOfAnEngineThatRuns)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    // Gating mode 2 and the case's bad rate or channel count. The expected result is that nothing
    // of the set-up with mode 1 is replaced.
    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 2, GetParam().sampleRateHz, GetParam().channels),
              kLoudnessEngineOutOfRange);
    EXPECT_EQ(rig.Engine().sampleRateHz, 48000.0f);
    EXPECT_EQ(rig.Engine().channelCount, 2);
    EXPECT_EQ(rig.Engine().gatingMode, 1);
    EXPECT_TRUE(rig.Engine().setUp);
    EXPECT_TRUE(rig.Engine().manager->IsStreaming());
    EXPECT_EQ(process(rig, silentSignal(2, 100), 100), kLoudnessEngineOk);
}

// 44100.5 is not a whole rate, and 32000 is a whole rate that is still refused. The channel cases
// probe 0, 7 and -1, while 2 and 6 are set up successfully elsewhere.
INSTANTIATE_TEST_SUITE_P(Arguments, RefusedSetUp,
                         ::testing::Values(RefusedSetUpCase{"Rate44100point5", 44100.5f, 2},
                                           RefusedSetUpCase{"Rate32000", 32000.0f, 2},
                                           RefusedSetUpCase{"Rate0", 0.0f, 2},
                                           RefusedSetUpCase{"RateNaN", kNaN, 2},
                                           RefusedSetUpCase{"Channels0", 48000.0f, 0},
                                           RefusedSetUpCase{"Channels7", 48000.0f, 7},
                                           RefusedSetUpCase{"ChannelsNegative", 48000.0f, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Configuration ----------------------------------------------------------

struct ConfigCase
{
    const char* name;
    LoudnessEngineConfig config;
    // The code ConfigureLoudnessEngine must return: kLoudnessEngineOk or
    // kLoudnessEngineOutOfRange.
    int expected;
};

void PrintTo(const ConfigCase& c, std::ostream* os)
{
    *os << c.name;
}

class Configuration : public ::testing::TestWithParam<ConfigCase>
{
};

TEST_P(Configuration, IsAcceptedWithinTheBoundsAndChangesNothingOtherwise)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    // A non-default starting point, so a refused configuration can be told apart from one that
    // reset the engine to the default.
    const LoudnessEngineConfig before{-20.0f, 1, 5.0f, 1.0f, -1.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &before), kLoudnessEngineOk);
    // Pointers taken before the call. If they are unchanged afterwards, a refused call sent no
    // window length.
    const SRDataObject* longBefore = parameter(rig, kLongWindow, kWindowLength);
    const SRDataObject* shortBefore = parameter(rig, kShortWindow, kWindowLength);

    EXPECT_EQ(ConfigureLoudnessEngine(&rig.handle, &GetParam().config), GetParam().expected);
    if (GetParam().expected == kLoudnessEngineOk)
    {
        EXPECT_TRUE(sameConfig(storedConfig(rig), GetParam().config));
        return;
    }
    EXPECT_TRUE(sameConfig(storedConfig(rig), before));
    EXPECT_EQ(parameter(rig, kLongWindow, kWindowLength), longBefore);
    EXPECT_EQ(parameter(rig, kShortWindow, kWindowLength), shortBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Configuration,
    ::testing::Values(ConfigCase{"LowerBounds", {-36.0f, 0, 3.0f, 0.4f, -12.0f}, kLoudnessEngineOk},
                      ConfigCase{"UpperBounds", {-6.0f, 7, 480.0f, 10.0f, 3.0f}, kLoudnessEngineOk},
                      ConfigCase{"TargetAbove", {-5.0f, 0, 3.0f, 0.4f, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"TargetBelow", {-36.5f, 0, 3.0f, 0.4f, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"TargetNaN", {kNaN, 0, 3.0f, 0.4f, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"LongWindowBelow", {-23.0f, 0, 2.9f, 0.4f, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"LongWindowAbove", {-23.0f, 0, 480.5f, 0.4f, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"LongWindowNaN", {-23.0f, 0, kNaN, 0.4f, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"ShortWindowAbove", {-23.0f, 0, 3.0f, 10.5f, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"ShortWindowBelow", {-23.0f, 0, 3.0f, 0.39f, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"ShortWindowNaN", {-23.0f, 0, 3.0f, kNaN, 0.0f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"ThresholdAbove", {-23.0f, 0, 3.0f, 0.4f, 3.5f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"ThresholdBelow", {-23.0f, 0, 3.0f, 0.4f, -12.5f}, kLoudnessEngineOutOfRange},
                      ConfigCase{"ThresholdNaN", {-23.0f, 0, 3.0f, 0.4f, kNaN}, kLoudnessEngineOutOfRange}),
    [](const auto& info) { return std::string(info.param.name); });

struct WindowCase
{
    const char* name;
    float sampleRateHz;
    float longSeconds;
    double longSamples; // at the window integrators' rate: halved at 88.2 and 96 kHz
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowLength : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(WindowLength, CountsSamplesOfTheWindowIntegratorsRate)
{
    EngineRig rig;
    rig.SetUp(GetParam().sampleRateHz, 2);
    const LoudnessEngineConfig config{-23.0f, 0, GetParam().longSeconds, 2.0f, 0.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &config), kLoudnessEngineOk);
    EXPECT_EQ(windowLength(rig, kLongWindow), GetParam().longSamples);
    EXPECT_EQ(windowLength(rig, kShortWindow), GetParam().longSamples / GetParam().longSeconds * 2.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, WindowLength,
                         ::testing::Values(WindowCase{"At96kHz", 96000.0f, 10.0f, 480000.0},
                                           WindowCase{"At48kHz", 48000.0f, 10.0f, 480000.0},
                                           WindowCase{"At44k1Hz", 44100.0f, 10.0f, 441000.0},
                                           WindowCase{"At88k2Hz", 88200.0f, 10.0f, 441000.0},
                                           WindowCase{"Longest", 48000.0f, 480.0f, 23040000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The float nearest 0.4 s, times the rate in double precision, not rounded.
TEST(LoudnessEngine, TheShortestShortWindowIsSentUnrounded)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    // The default short window is the float 0.4f, which lies slightly above 0.4. Widened to double
    // and multiplied by 48000, that excess stays in the value sent.
    EXPECT_EQ(windowLength(rig, kShortWindow), 19200.000286102295);
}

TEST(LoudnessEngine, OnlyWindowLengthsThatChangeAreSent)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    const LoudnessEngineConfig first{-23.0f, 0, 5.0f, 1.0f, 0.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &first), kLoudnessEngineOk);
    const SRDataObject* longSent = parameter(rig, kLongWindow, kWindowLength);
    const SRDataObject* shortSent = parameter(rig, kShortWindow, kWindowLength);

    // The same configuration again: neither window changes, so neither pointer may change.
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &first), kLoudnessEngineOk);
    // Only the fields other than the two windows differ, and this must not resend either window.
    const LoudnessEngineConfig otherTarget{-16.0f, 1, 5.0f, 1.0f, -2.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &otherTarget), kLoudnessEngineOk);
    EXPECT_EQ(parameter(rig, kLongWindow, kWindowLength), longSent);
    EXPECT_EQ(parameter(rig, kShortWindow, kWindowLength), shortSent);
    EXPECT_TRUE(sameConfig(storedConfig(rig), otherTarget));

    const LoudnessEngineConfig longer{-16.0f, 1, 6.0f, 1.0f, -2.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &longer), kLoudnessEngineOk);
    // Only the long window changed, so only its parameter is a new object. The short window keeps
    // the one sent first.
    EXPECT_NE(parameter(rig, kLongWindow, kWindowLength), longSent);
    EXPECT_EQ(windowLength(rig, kLongWindow), 6.0 * 48000.0);
    EXPECT_EQ(parameter(rig, kShortWindow, kWindowLength), shortSent);
}

// A new algorithm starts with its mode's 3 s and 0.4 s: a later set-up sends
// the stored windows to it, so the measurement follows what the engine reports.
TEST(LoudnessEngine, ASecondSetUpSendsTheStoredWindowsToTheNewAlgorithm)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    const LoudnessEngineConfig config{-18.0f, 0, 10.0f, 2.0f, -1.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &config), kLoudnessEngineOk);
    // A new rate and channel count start a new algorithm. The stored 10 s and 2 s must reach it at
    // the halved 96 kHz rate, 48000 per second.
    rig.SetUp(96000.0f, 6);
    EXPECT_TRUE(sameConfig(storedConfig(rig), config));
    // 10 s * 48000 = 480000, and 2 s * 48000 = 96000.
    EXPECT_EQ(windowLength(rig, kLongWindow), 480000.0);
    EXPECT_EQ(windowLength(rig, kShortWindow), 96000.0);
}

// --- Gating modes -----------------------------------------------------------

struct GatingCase
{
    int mode;
    // The expected list of doubles, empty when the mode sets no gate there.
    std::vector<double> integratedGates; // "47159343" of "2C4E5490"
    std::vector<double> rangeGates;      // "47159343" of "3B34B0DD"
};

void PrintTo(const GatingCase& c, std::ostream* os)
{
    *os << "mode " << c.mode;
}

class GatingMode : public ::testing::TestWithParam<GatingCase>
{
};

std::vector<double> listOf(const SRDataObject* value)
{
    // Copies GetElementCount doubles, so an empty parameter compares equal to an empty expected
    // list.
    return std::vector<double>(value->Doubles(), value->Doubles() + value->GetElementCount());
}

TEST_P(GatingMode, SetsTheHistogramGates)
{
    EngineRig rig;
    // Set up directly rather than with rig.SetUp, because that helper always uses mode 1.
    ASSERT_EQ(SetupLoudnessEngine(&rig.handle, GetParam().mode, 48000.0f, 2), kLoudnessEngineOk);
    EXPECT_TRUE(rig.Engine().manager->IsStreaming());
    EXPECT_EQ(listOf(parameter(rig, kIntegratedHistogram, kGates)), GetParam().integratedGates);
    EXPECT_EQ(listOf(parameter(rig, kRangeHistogram, kGates)), GetParam().rangeGates);
}

// Modes 3 and 7 set nothing: the mode's own gates stay (-10 and -100).
INSTANTIATE_TEST_SUITE_P(Modes, GatingMode,
                         ::testing::Values(GatingCase{0, {}, {-100.0}}, GatingCase{1, {-10.0}, {}},
                                           GatingCase{2, {-20.0}, {}}, GatingCase{3, {-10.0}, {-100.0}},
                                           GatingCase{7, {-10.0}, {-100.0}}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

// --- Fade-in ----------------------------------------------------------------

class FadeIn : public ::testing::TestWithParam<std::vector<int>>
{
};

// Constant 1.0 reaches the algorithm as k x 0.002 for sample k up to 500
// (exactly 1 there), whatever the blocks, and unscaled after.
TEST_P(FadeIn, ScalesTheFirst500SamplesHoweverTheyAreSplit)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    std::vector<float> reached;
    for (int frames : GetParam())
    {
        PlanarSignal ones(2, std::vector<float>(static_cast<std::size_t>(frames), 1.0f));
        // Decided before the call, because the call advances fadeInCount. During the fade the
        // scaled copy in inputBuffers is what the algorithm got; afterwards it reads the caller's
        // data.
        const bool fading = rig.Engine().fadeInCount < 500;
        ASSERT_EQ(process(rig, ones, frames), kLoudnessEngineOk);
        // With split {499, 2, 99}, the second block starts at count 499, so it is read from
        // inputBuffers. Its samples 500 and 501 both hold 1.0: the copy goes on past the fade's
        // end.
        const float* input = fading ? rig.Engine().inputBuffers[0] : ones[0].data();
        reached.insert(reached.end(), input, input + frames);
        // All channels of a frame share the gain.
        if (fading)
        {
            // Compares the whole block of channel 1 with channel 0, since both were fed the same
            // constant 1.0.
            EXPECT_TRUE(std::equal(input, input + frames, rig.Engine().inputBuffers[1]));
        }
    }
    ASSERT_GE(reached.size(), 600u);
    // Sample k (1-based) must be exactly k * 0.002f as a float. At k = 500 that product is exactly
    // 1.0f, which the next check confirms.
    for (int k = 1; k <= 500; ++k)
        ASSERT_EQ(reached[static_cast<std::size_t>(k - 1)], static_cast<float>(k) * 0.002f) << k;
    EXPECT_EQ(reached[499], 1.0f);
    // Everything from index 500 on arrives unscaled, whatever block it fell in.
    for (std::size_t n = 500; n < reached.size(); ++n)
        ASSERT_EQ(reached[n], 1.0f) << n;
}

INSTANTIATE_TEST_SUITE_P(Splits, FadeIn,
                         ::testing::Values(std::vector<int>{600}, std::vector<int>{1, 499, 100},
                                           std::vector<int>{250, 250, 100}, std::vector<int>{100, 300, 150, 50},
                                           std::vector<int>{499, 2, 99}),
                         [](const auto& info) { return "Split" + std::to_string(info.index); });

// After the fade-in the algorithm reads the caller's buffers; a reset fades in again.
TEST(LoudnessEngine, AfterTheFadeInTheCallersBuffersAreReadDirectlyUntilAReset)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 1);
    const PlanarSignal ones(1, std::vector<float>(600, 1.0f));
    // 600 frames pass the 500-sample fade, so the next block is not copied.
    ASSERT_EQ(process(rig, ones, 600), kLoudnessEngineOk);
    // A marker in the engine's own buffer. If the next block were copied there, the marker would
    // be overwritten.
    rig.Engine().inputBuffers[0][0] = 12345.0f;
    ASSERT_EQ(process(rig, ones, 600), kLoudnessEngineOk);
    EXPECT_EQ(rig.Engine().inputBuffers[0][0], 12345.0f);

    ASSERT_EQ(ResetLoudnessEngine(&rig.handle), kLoudnessEngineOk);
    EXPECT_EQ(rig.Engine().fadeInCount, 0);
    ASSERT_EQ(process(rig, ones, 10), kLoudnessEngineOk);
    // After a reset the fade starts again at sample 1: 1 * 0.002.
    EXPECT_EQ(rig.Engine().inputBuffers[0][0], 0.002f);
    EXPECT_EQ(rig.Engine().inputBuffers[0][9], 10.0f * 0.002f);
}

// --- Buffers and the radar feed ---------------------------------------------

TEST(LoudnessEngine, ALongerBlockGrowsTheBuffersAndClearsTheRadar)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    PlanarSignal tone = silentSignal(2, 30000);
    addSineTo(tone, 0, 1000.0, 48000.0, 0.5);
    // Feeds frames 6000 to 30000 in 500-frame blocks. 24000 / 8000 gives three radar values, so
    // the write position is 3.
    rig.Run(tone, 500, {}, 6000); // 24000 frames: three radar values
    EXPECT_EQ(readRadar(rig, 0).position, 3);

    // 10000 frames exceed the 8192 frames of room. The buffers grow to exactly the block's size,
    // and the radar is cleared.
    ASSERT_EQ(process(rig, tone, 10000), kLoudnessEngineOk);
    EXPECT_EQ(rig.Engine().capacityFrames, 10000);
    // Cleared, then one value every 8000 frames again.
    const RadarRead radar = readRadar(rig, 0);
    // After clearing, this block's first 8000 frames push one value; its remaining 2000 frames
    // count toward the next.
    EXPECT_EQ(radar.position, 1);
    for (int slot = 1; slot < RadarHistory::kSlotCount; ++slot)
        ASSERT_EQ(radar.values[static_cast<std::size_t>(slot)], -90.0f) << slot;

    // A later block of the same size must reuse the storage, not reallocate it.
    const float* storage = rig.Engine().bufferStorage.data();
    ASSERT_EQ(process(rig, tone, 10000), kLoudnessEngineOk);
    EXPECT_EQ(rig.Engine().bufferStorage.data(), storage);
    EXPECT_EQ(rig.Engine().capacityFrames, 10000);
}

struct RadarPeriodCase
{
    float sampleRateHz;
    // A sixth of the rate: 48000 / 6 = 8000, 44100 / 6 = 7350, 96000 / 6 = 16000.
    int periodFrames;
};

void PrintTo(const RadarPeriodCase& c, std::ostream* os)
{
    *os << c.sampleRateHz << " Hz";
}

class RadarPeriod : public ::testing::TestWithParam<RadarPeriodCase>
{
};

// One value per 1/6 s of audio, whatever the blocks: the largest output 1 of those frames.
TEST_P(RadarPeriod, PushesOneValueEverySixthOfASecond)
{
    const int period = GetParam().periodFrames;
    EngineRig rig;
    rig.SetUp(GetParam().sampleRateHz, 2);
    PlanarSignal tone = silentSignal(2, 4 * period);
    addSineTo(tone, 0, 1000.0, GetParam().sampleRateHz, 0.5);
    addSineTo(tone, 1, 1000.0, GetParam().sampleRateHz, 0.5);

    std::vector<float> shortTerm;
    // Feeds from that frame offset and collects output 1 (radarSource) for exactly the frames fed,
    // so the expected maxima can be recomputed.
    const auto feed = [&](std::size_t from, int frames) {
        std::vector<const float*> channels = {tone[0].data() + from, tone[1].data() + from};
        ASSERT_EQ(ProcessLoudnessEngine(&rig.handle, channels.data(), frames), kLoudnessEngineOk);
        shortTerm.insert(shortTerm.end(), rig.Engine().radarSource, rig.Engine().radarSource + frames);
    };
    // One frame short of a period: nothing is pushed yet.
    feed(0, period - 1);
    EXPECT_EQ(readRadar(rig, 0).position, 0);
    // The single frame that completes the first period pushes the first value.
    feed(static_cast<std::size_t>(period - 1), 1);
    EXPECT_EQ(readRadar(rig, 0).position, 1);
    // The remaining three periods go in 997-frame blocks that straddle period boundaries. At 48
    // kHz that is 24 blocks of 997 and a last one of 72: 23928 + 72 = 24000.
    for (int k = 1; k < 3 * period; k += 997)
        feed(static_cast<std::size_t>(period + k - 1), std::min(997, 3 * period - k + 1));
    const RadarRead radar = readRadar(rig, 0);
    ASSERT_EQ(radar.position, 4);
    for (int value = 0; value < 4; ++value)
    {
        const auto first = shortTerm.begin() + value * period;
        // Each value is its period's maximum, floored at -90, the level an empty slot holds.
        const float largest = std::max(*std::max_element(first, first + period), -90.0f);
        EXPECT_EQ(radar.values[static_cast<std::size_t>(value)], largest) << value;
    }
    // The 4-minute history has taken the same four values into its first slot.
    const RadarRead fourMinutes = readRadar(rig, 1);
    // One slot of the 4-minute history covers these four short-history values, so it holds their
    // maximum.
    EXPECT_EQ(fourMinutes.position, 1);
    EXPECT_EQ(fourMinutes.values[0], *std::max_element(radar.values.begin(), radar.values.begin() + 4));
}

INSTANTIATE_TEST_SUITE_P(Rates, RadarPeriod,
                         ::testing::Values(RadarPeriodCase{48000.0f, 8000}, RadarPeriodCase{44100.0f, 7350},
                                           RadarPeriodCase{96000.0f, 16000}),
                         [](const auto& info) { return std::to_string(info.param.periodFrames); });

TEST(LoudnessEngine, AfterAResetEveryRadarHistoryIsEmptyAtPosition0)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    // 3 s at 48 kHz in 4800-frame blocks: 144000 / 8000 = 18 values, so slot 10 is filled by a 1
    // kHz tone.
    PlanarSignal tone = silentSignal(2, 48000 * 3);
    addSineTo(tone, 0, 1000.0, 48000.0, 0.5);
    rig.Run(tone, 4800);
    ASSERT_GT(readRadar(rig, 0).position, 0);
    ASSERT_NE(readRadar(rig, 0).values[10], -90.0f);

    ASSERT_EQ(ResetLoudnessEngine(&rig.handle), kLoudnessEngineOk);
    for (int index = 0; index < kRadarHistoryCount; ++index)
    {
        const RadarRead radar = readRadar(rig, index);
        EXPECT_EQ(radar.position, 0) << index;
        for (float value : radar.values)
            ASSERT_EQ(value, -90.0f) << index;
    }
    // The running maximum and the period counter restart, so the next value covers a full fresh
    // period.
    EXPECT_EQ(rig.Engine().radarMaximumDb, -120.0f);
    EXPECT_EQ(rig.Engine().radarCounterSamples, 0.0f);
}

TEST(LoudnessEngine, RadarIndicesOutsideTheNineAreRefused)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    // Preset so that any write by a refused call would show. Only values is checked after the
    // refusals.
    RadarHistoryView view{nullptr, 77};
    EXPECT_EQ(GetRadarHistory(&rig.handle, -1, &view), kLoudnessEngineOutOfRange);
    EXPECT_EQ(GetRadarHistory(&rig.handle, kRadarHistoryCount, &view), kLoudnessEngineOutOfRange);
    EXPECT_EQ(view.values, nullptr);
    EXPECT_EQ(GetRadarHistory(&rig.handle, kRadarHistoryCount - 1, &view), kLoudnessEngineOk);
    // The last valid index of a freshly set-up engine reads as empty, at position 0.
    EXPECT_EQ(view.position, 0);
}

// A set-up with fewer channels than before: the inputs it no longer feeds are silent.
TEST(LoudnessEngine, ASetUpSilencesTheInputsBeyondItsChannels)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 6);
    PlanarSignal loud = silentSignal(6, 300);
    for (int c = 0; c < 6; ++c)
        addSineTo(loud, c, 1000.0, 48000.0, 0.9);
    // Within the fade-in, all six channels are copied into the engine's buffers, leaving channel
    // 5's buffer non-silent.
    ASSERT_EQ(process(rig, loud, 300), kLoudnessEngineOk); // within the fade-in: copied into the engine
    ASSERT_NE(rig.Engine().inputBuffers[5][299], 0.0f);

    // The new set-up with two channels must zero every input buffer, over the whole capacity,
    // including the four channels no longer fed.
    rig.SetUp(48000.0f, 2);
    for (float* input : rig.Engine().inputBuffers)
        for (int n = 0; n < rig.Engine().capacityFrames; ++n)
            ASSERT_EQ(input[n], 0.0f);
    // 4800 silent frames for two channels. Levels 3 to 6 then read -300, the level of silence,
    // rather than anything left from the loud block.
    const EngineTrace trace = rig.Run(silentSignal(2, 4800), 480);
    // 20 log10(1e-15): the level of silence.
    for (int output = LoudnessOutputChannelLevel1 + 2; output <= LoudnessOutputChannelLevel6; ++output)
        EXPECT_EQ(trace[static_cast<std::size_t>(output)].back(), -300.0f) << output;
}

// --- What the algorithm computes --------------------------------------------

struct OutputsReadCase
{
    float sampleRateHz;
    int channels;
};

void PrintTo(const OutputsReadCase& c, std::ostream* os)
{
    *os << c.sampleRateHz << " Hz, " << c.channels << " channels";
}

// Equal to the bit, NaN and signed zero included.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // Sizes first, so memcmp never reads past the shorter vector. Bytewise, a NaN payload or a
    // signed zero must match exactly.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class OutputsRead : public ::testing::TestWithParam<OutputsReadCase>
{
protected:
    // Four seconds: a tone and noise on every channel, louder after 1.5 s,
    // with a NaN and an infinite sample.
    PlanarSignal Programme() const
    {
        const OutputsReadCase& c = GetParam();
        // Four seconds of frames, e.g. 176400 at 44.1 kHz.
        const auto frames = static_cast<int>(4.0f * c.sampleRateHz);
        PlanarSignal signal = silentSignal(c.channels, frames);
        // A fixed seed, so every call gives the same noise and both rigs of a test see identical
        // input.
        std::mt19937 noise(41);
        std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
        for (int channel = 0; channel < c.channels; ++channel)
        {
            // 440 Hz times the channel number (440, 880, ...), so the channels differ.
            addSineTo(signal, channel, 440.0 * (channel + 1), c.sampleRateHz, 0.1);
            // Starts at frame 1.5 s * rate with phase 0, adding a louder part the loudness outputs
            // must follow.
            addSineTo(signal, channel, 1000.0, c.sampleRateHz, 0.4, static_cast<std::size_t>(1.5f * c.sampleRateHz));
            for (float& sample : signal[static_cast<std::size_t>(channel)])
                sample += uniform(noise);
        }
        // A NaN in the first channel at a third, and an infinity in the last channel at half. Both
        // runs must treat them alike, bit for bit.
        signal[0][static_cast<std::size_t>(frames / 3)] = std::numeric_limits<float>::quiet_NaN();
        signal.back()[static_cast<std::size_t>(frames / 2)] = std::numeric_limits<float>::infinity();
        return signal;
    }

    // Sets the rig up for the case, computing every output or only the radar's.
    void SetUpRig(EngineRig& rig, bool allOutputs) const
    {
        // Set before SetUp; the rig's constructor sets it to true.
        rig.Engine().allOutputsRead = allOutputs;
        rig.SetUp(GetParam().sampleRateHz, GetParam().channels);
    }
};

// On its own the engine has the algorithm compute only output 1, the radar's
// source: its short-term loudness and every radar history are those of a run
// of all 17 outputs, to the bit.
TEST_P(OutputsRead, TheRadarAloneGivesTheSameShortTermLoudnessAndHistories)
{
    const PlanarSignal signal = Programme();
    EngineRig everyOutput;
    SetUpRig(everyOutput, true);
    // The reference run, with every output computed, in 1500-frame blocks.
    const EngineTrace expected = everyOutput.Run(signal, 1500);

    EngineRig radarAlone;
    SetUpRig(radarAlone, false);
    const EngineTrace trace = radarAlone.Run(signal, 1500);
    EXPECT_TRUE(sameBits(trace[LoudnessOutputShortTerm], expected[LoudnessOutputShortTerm]));
    // The other buffers were not written.
    const std::vector<float>& truePeak = trace[LoudnessOutputOverallTruePeak];
    // Every true-peak sample equals zero, the value the engine's buffer held when nothing was
    // written to it.
    EXPECT_EQ(std::count(truePeak.begin(), truePeak.end(), 0.0f), static_cast<long>(truePeak.size()));
    for (int index = 0; index < kRadarHistoryCount; ++index)
    {
        const RadarRead read = readRadar(radarAlone, index);
        const RadarRead reference = readRadar(everyOutput, index);
        EXPECT_TRUE(sameBits(read.values, reference.values)) << index;
        EXPECT_EQ(read.position, reference.position) << index;
    }
    // Makes sure histories were actually filled, so the equal comparison above is not between two
    // empty radars.
    EXPECT_GT(readRadar(radarAlone, 0).position, 0);
}

// A caller that reads every output from a reset on gets what a fresh engine
// gives, though the blocks behind those outputs sat idle before the reset.
TEST_P(OutputsRead, EveryOutputReadAfterAResetIsExact)
{
    const PlanarSignal signal = Programme();
    EngineRig fresh;
    SetUpRig(fresh, true);
    const EngineTrace expected = fresh.Run(signal, 1024);

    EngineRig switched;
    SetUpRig(switched, false);
    // Only output 1 is computed during this run, leaving the other outputs' state unadvanced.
    switched.Run(signal, 1024);
    switched.Engine().allOutputsRead = true;
    // The flag is set before the reset, so the reset restarts every output. The second run must
    // then match the fresh engine on all 17 outputs.
    ASSERT_EQ(ResetLoudnessEngine(&switched.handle), kLoudnessEngineOk);
    const EngineTrace trace = switched.Run(signal, 1024);
    for (int output = 0; output < kEngineOutputChannels; ++output)
    {
        const auto j = static_cast<std::size_t>(output);
        EXPECT_TRUE(sameBits(trace[j], expected[j])) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, OutputsRead,
                         ::testing::Values(OutputsReadCase{44100.0f, 2}, OutputsReadCase{48000.0f, 6},
                                           OutputsReadCase{88200.0f, 1}, OutputsReadCase{96000.0f, 6}),
                         [](const auto& info) {
                             // Names such as 44100Hz2Channels.
                             return std::to_string(static_cast<int>(info.param.sampleRateHz)) + "Hz" +
                                    std::to_string(info.param.channels) + "Channels";
                         });

// --- After the framework refuses --------------------------------------------

// A manager that knows no algorithm: every set-up step after the strategy is refused.
void breakManager(EngineRig& rig, SRAlgorithmManager*& working)
{
    // Keeps the working manager so it can be put back later. The engine now holds a
    // default-constructed one.
    working = rig.Engine().manager;
    rig.Engine().manager = new SRAlgorithmManager();
}

void mendManager(EngineRig& rig, SRAlgorithmManager* working)
{
    // Deletes the manager the engine holds and hands the saved one back; breakManager and
    // mendManager must be called in pairs.
    DeleteAlgorithmManager(rig.Engine().manager);
    rig.Engine().manager = working;
}

TEST(LoudnessEngine, AfterARefusedSetUpNothingIsProcessedOrConfiguredUntilOneSucceeds)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    const LoudnessEngineConfig config{-18.0f, 0, 5.0f, 1.0f, -1.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &config), kLoudnessEngineOk);
    SRAlgorithmManager* working = nullptr;
    breakManager(rig, working);

    // 96 kHz is a valid rate, so this is refused by the manager, not by the argument checks.
    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 1, 96000.0f, 2), kLoudnessEngineSetUpRefused);
    // The engine stays marked as set up but in set-up, and it refuses blocks and configurations
    // until a set-up completes.
    EXPECT_TRUE(rig.Engine().inSetUp);
    EXPECT_TRUE(rig.Engine().setUp);
    EXPECT_EQ(process(rig, silentSignal(2, 64), 64), kLoudnessEngineNotSetUp);
    EXPECT_EQ(ConfigureLoudnessEngine(&rig.handle, &config), kLoudnessEngineNotSetUp);
    // Unlike a refused first set-up, the stored configuration can still be read, unchanged.
    EXPECT_TRUE(sameConfig(storedConfig(rig), config));
    // In set-up: a reset clears the running state without restarting anything.
    EXPECT_EQ(ResetLoudnessEngine(&rig.handle), kLoudnessEngineOk);
    // A retry meets a manager that does not stream: it is refused again, not thrown at.
    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 1, 96000.0f, 2), kLoudnessEngineSetUpRefused);

    mendManager(rig, working);
    // Once the working manager is back, the same set-up succeeds and clears inSetUp.
    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 1, 96000.0f, 2), kLoudnessEngineOk);
    EXPECT_FALSE(rig.Engine().inSetUp);
    EXPECT_EQ(process(rig, silentSignal(2, 64), 64), kLoudnessEngineOk);
    EXPECT_EQ(ConfigureLoudnessEngine(&rig.handle, &config), kLoudnessEngineOk);
    // 5 s at 96 kHz is counted at the halved rate: 5 * 48000 = 240000.
    EXPECT_EQ(windowLength(rig, kLongWindow), 5.0 * 48000.0);
}

TEST(LoudnessEngine, AFirstSetUpThatIsRefusedLeavesTheEngineNotSetUp)
{
    EngineRig rig;
    // A manager that refuses the very first set-up.
    rig.Engine().manager = new SRAlgorithmManager();
    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 1, 48000.0f, 2), kLoudnessEngineSetUpRefused);
    EXPECT_FALSE(rig.Engine().setUp);
    LoudnessEngineConfig config{};
    // Nothing has been set up yet, so even reading the configuration is refused, unlike after a
    // later refused set-up.
    EXPECT_EQ(GetLoudnessEngineConfig(&rig.handle, &config), kLoudnessEngineNotSetUp);
    EXPECT_EQ(process(rig, silentSignal(2, 64), 64), kLoudnessEngineNotSetUp);
    EXPECT_EQ(ConfigureLoudnessEngine(&rig.handle, &kDefaultLoudnessEngineConfig), kLoudnessEngineNotSetUp);
}

// A block that is not ready refuses the restart: the reset throws, the
// engine then refuses blocks instead of running a stopped algorithm, and the
// next reset does not stumble over stopping what is not streaming.
TEST(LoudnessEngine, AfterARefusedRestartNothingIsProcessedUntilAResetSucceeds)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    // A single number as the block's initial outputs, which the block does not accept, so the
    // restart inside the reset fails.
    rig.Engine().manager->SetParameter(kIoBlock, kInitialOutputs, new SRDataObject(1.0));
    // The reset throws a C string rather than returning a code.
    EXPECT_THROW(ResetLoudnessEngine(&rig.handle), const char*);
    EXPECT_FALSE(rig.Engine().manager->IsStreaming());
    EXPECT_EQ(process(rig, silentSignal(2, 64), 64), kLoudnessEngineNotSetUp);
    try
    {
        ResetLoudnessEngine(&rig.handle);
        ADD_FAILURE() << "the block is still not ready";
    }
    catch (const char* text)
    {
        // The second failed reset must fail at the block again. Its message must not come from
        // StopStreaming on a manager that is not streaming.
        EXPECT_EQ(std::string(text).find("StopStreaming"), std::string::npos) << text;
    }

    // One initial value per output, 17 in all: -120 everywhere except 0 for the last one.
    std::vector<double> initial(17, -120.0);
    initial.back() = 0.0;
    // A 17-element array from numberArray, released to the manager, makes the block ready again so
    // the reset succeeds.
    rig.Engine().manager->SetParameter(kIoBlock, kInitialOutputs, numberArray({17}, initial).release());
    EXPECT_EQ(ResetLoudnessEngine(&rig.handle), kLoudnessEngineOk);
    EXPECT_EQ(process(rig, silentSignal(2, 64), 64), kLoudnessEngineOk);
}

TEST(LoudnessEngine, DestroyingLetsNothingEscapeInAnyState)
{
    LoudnessEngineHandle created{};
    // Create returns the handle it filled in.
    EXPECT_EQ(CreateLoudnessEngine(&created), &created);
    EXPECT_NO_THROW(DestroyLoudnessEngine(&created));
    // Destroy nulls the engine pointer, so destroying the same handle again does nothing and
    // throws nothing.
    EXPECT_EQ(created.engine, nullptr);
    EXPECT_NO_THROW(DestroyLoudnessEngine(&created));

    LoudnessEngineHandle refused{};
    CreateLoudnessEngine(&refused);
    // The refused state: a manager that refuses set-up, then destroyed.
    refused.engine->manager = new SRAlgorithmManager();
    EXPECT_EQ(SetupLoudnessEngine(&refused, 1, 48000.0f, 2), kLoudnessEngineSetUpRefused);
    EXPECT_NO_THROW(DestroyLoudnessEngine(&refused));

    // The running state: a successful set-up with a streaming algorithm, then destroyed.
    LoudnessEngineHandle running{};
    CreateLoudnessEngine(&running);
    EXPECT_EQ(SetupLoudnessEngine(&running, 1, 48000.0f, 2), kLoudnessEngineOk);
    EXPECT_NO_THROW(DestroyLoudnessEngine(&running));
    EXPECT_EQ(running.engine, nullptr);
}

TEST(LoudnessEngine, DeletingANullManagerIsIgnored)
{
    // A null manager is accepted by DeleteAlgorithmManager without throwing.
    EXPECT_NO_THROW(DeleteAlgorithmManager(nullptr));
    SRAlgorithmManager* manager = NewAlgorithmManager();
    std::vector<std::string> names;
    manager->GetAlgorithmNames(names);
    // The manager made by NewAlgorithmManager reports four algorithm names.
    EXPECT_EQ(names.size(), 4u);
    DeleteAlgorithmManager(manager);
}
} // namespace
