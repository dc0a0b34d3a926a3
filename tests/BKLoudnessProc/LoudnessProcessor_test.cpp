// The library's binary interface and call contract, through the exported functions only.
#include "CountedAllocations.h"
#include "DynamicSymbols.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <string>

namespace {

using bktest::ProcessorDriver;

// The exported symbol set must equal these two names exactly, so any further symbol the library
// exports fails the test as surely as a missing one.
TEST(LoudnessProcessorAbi, ExportsOnlyTheCreateAndDestroyFunctions)
{
    EXPECT_EQ(mivotest::exportedSymbols(BK_LOUDNESS_PROC_LIBRARY), (std::set<std::string>{"CreateBKLoudnessProc", "DestroyBKLoudnessProc"}));
}

// Callers reach the five operations through their virtual slots 0 to 4, in this order.
TEST(LoudnessProcessorAbi, OperationsOccupyTheFirstFiveVirtualSlots)
{
    using ConfigureSlot = BKLoudnessProcResult (*)(BKLoudnessProc*, const LoudnessProcFormat*, const LoudnessProcSettings*);
    using BeginSlot = BKLoudnessProcResult (*)(BKLoudnessProc*, int32_t, LoudnessProcessedCallback, void*);
    using ProcessSlot = BKLoudnessProcResult (*)(BKLoudnessProc*, const float* const*, int32_t, void*);
    using GetResultsSlot = BKLoudnessProcResult (*)(BKLoudnessProc*, int32_t, LoudnessResults*);
    using GetSummarySlot = BKLoudnessProcResult (*)(BKLoudnessProc*, LoudnessSummary*);
    // The call table is reached without the class's own method calls, so each slot is checked by
    // what it returns for one specific call.
    BKLoudnessProc* processor = CreateBKLoudnessProc();
    ASSERT_NE(processor, nullptr);
    // This reads the first pointer-sized word of the object as the address of its virtual table.
    // That holds under the usual C++ ABI, where the table pointer sits at offset 0.
    void* const* slots = *reinterpret_cast<void* const* const*>(processor);

    const LoudnessProcFormat format{48000.0f, 2};
    const LoudnessProcSettings settings = bktest::defaultSettings();
    EXPECT_EQ(reinterpret_cast<ConfigureSlot>(slots[0])(processor, &format, &settings), BKLoudnessProcResult::Ok);
    // Mode 7 is refused with InvalidArgument, which tells slot 1 apart from slot 0: Configure
    // would have answered Ok.
    EXPECT_EQ(reinterpret_cast<BeginSlot>(slots[1])(processor, 7, nullptr, nullptr), BKLoudnessProcResult::InvalidArgument);
    // Process before any Begin answers NoPass, which is distinct from the other slots' answers
    // here.
    EXPECT_EQ(reinterpret_cast<ProcessSlot>(slots[2])(processor, nullptr, 10, nullptr), BKLoudnessProcResult::NoPass);
    LoudnessResults results{};
    // Asking for mode 1 with no pass run still returns NoPass.
    EXPECT_EQ(reinterpret_cast<GetResultsSlot>(slots[3])(processor, 1, &results), BKLoudnessProcResult::NoPass);
    // The zero-initialised results come back with mode 1, so the call writes the mode it was asked
    // for even when it refuses.
    EXPECT_EQ(results.mode, 1);
    LoudnessSummary summary{};
    EXPECT_EQ(reinterpret_cast<GetSummarySlot>(slots[4])(processor, &summary), BKLoudnessProcResult::NoPass);
    // The summary starts at zero, so -99 can only have come from the call itself, as its value
    // when no pass has run.
    EXPECT_EQ(summary.integratedLufs, -99.0f);
    DestroyBKLoudnessProc(processor);
}

TEST(LoudnessProcessorAbi, DestroyAcceptsNull)
{
    // The test passes as long as the call returns without crashing; it makes no assertion.
    DestroyBKLoudnessProc(nullptr);
}

// Each case's name becomes its test's name through the lambda at the end of the instantiation.
struct FormatCase {
    std::string name;
    float rate;
    int32_t channelMode;
    BKLoudnessProcResult expected;
};

class ConfigureFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ConfigureFormat, AcceptsOrRefusesTheFormat)
{
    const FormatCase& c = GetParam();
    ProcessorDriver driver;
    const LoudnessProcFormat format{c.rate, c.channelMode};
    const LoudnessProcSettings settings = bktest::defaultSettings();
    EXPECT_EQ(driver.processor().Configure(&format, &settings), c.expected);
}

// The accepted cases span 32 kHz to 192 kHz with 1, 2 or 6 channels. A rate is refused if it is
// fractional (44100.5), not a multiple of 10 Hz (11025), too low (4000), too high (768000) or NaN.
// Channel counts of 3, 7 and 0 are refused.
INSTANTIATE_TEST_SUITE_P(
    Formats, ConfigureFormat,
    testing::Values(FormatCase{"Mono44100", 44100.0f, 1, BKLoudnessProcResult::Ok}, FormatCase{"Stereo48000", 48000.0f, 2, BKLoudnessProcResult::Ok},
                    FormatCase{"Surround96000", 96000.0f, 6, BKLoudnessProcResult::Ok},
                    FormatCase{"Stereo32000", 32000.0f, 2, BKLoudnessProcResult::Ok},
                    FormatCase{"Stereo192000", 192000.0f, 2, BKLoudnessProcResult::Ok},
                    FormatCase{"FractionalRate", 44100.5f, 2, BKLoudnessProcResult::UnsupportedFormat},
                    FormatCase{"RateNotAMultipleOf10Hz", 11025.0f, 2, BKLoudnessProcResult::UnsupportedFormat},
                    FormatCase{"RateTooLow", 4000.0f, 2, BKLoudnessProcResult::UnsupportedFormat},
                    FormatCase{"RateTooHigh", 768000.0f, 2, BKLoudnessProcResult::UnsupportedFormat},
                    FormatCase{"RateNaN", std::numeric_limits<float>::quiet_NaN(), 2, BKLoudnessProcResult::UnsupportedFormat},
                    FormatCase{"ThreeChannels", 48000.0f, 3, BKLoudnessProcResult::UnsupportedFormat},
                    FormatCase{"SevenChannels", 48000.0f, 7, BKLoudnessProcResult::UnsupportedFormat},
                    FormatCase{"NoChannels", 48000.0f, 0, BKLoudnessProcResult::UnsupportedFormat}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// The change function edits a copy of the default settings, so each case differs from the defaults
// only in the fields it names.
struct SettingsCase {
    std::string name;
    void (*change)(LoudnessProcSettings&);
    BKLoudnessProcResult expected;
};

class ConfigureSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(ConfigureSettings, AcceptsOrRefusesTheSettings)
{
    const SettingsCase& c = GetParam();
    LoudnessProcSettings settings = bktest::defaultSettings();
    c.change(settings);
    ProcessorDriver driver;
    EXPECT_EQ(driver.configure(48000, 2, settings), c.expected);
}

// Out-of-range settings are reported with the same UnsupportedFormat code that a bad format gets.
// PluginRanges puts every field at an extreme at once, and all of them must still be accepted
// together.
INSTANTIATE_TEST_SUITE_P(
    Settings, ConfigureSettings,
    testing::Values(SettingsCase{"Defaults", [](LoudnessProcSettings&) {}, BKLoudnessProcResult::Ok},
                    SettingsCase{"PluginRanges",
                                 [](LoudnessProcSettings& s) {
                                     s.targetLoudnessLufs = -12.0f;
                                     s.truePeakThresholdDbtp = -12.0f;
                                     s.limiterProfile = 1;
                                     s.shortTermMaxLufs = -36.0f;
                                     s.maxBoostDb = 23.9f;
                                     s.maxReductionDb = -24.0f;
                                 },
                                 BKLoudnessProcResult::Ok},
                    SettingsCase{"TargetNaN", [](LoudnessProcSettings& s) { s.targetLoudnessLufs = std::numeric_limits<float>::quiet_NaN(); },
                                 BKLoudnessProcResult::UnsupportedFormat},
                    SettingsCase{"TargetAboveFullScale", [](LoudnessProcSettings& s) { s.targetLoudnessLufs = 3.0f; },
                                 BKLoudnessProcResult::UnsupportedFormat},
                    SettingsCase{"ThresholdTooHigh", [](LoudnessProcSettings& s) { s.truePeakThresholdDbtp = 6.0f; },
                                 BKLoudnessProcResult::UnsupportedFormat},
                    SettingsCase{"NegativeBoost", [](LoudnessProcSettings& s) { s.maxBoostDb = -1.0f; }, BKLoudnessProcResult::UnsupportedFormat},
                    SettingsCase{"PositiveReduction", [](LoudnessProcSettings& s) { s.maxReductionDb = 1.0f; },
                                 BKLoudnessProcResult::UnsupportedFormat},
                    SettingsCase{"UnknownProfile", [](LoudnessProcSettings& s) { s.limiterProfile = 2; }, BKLoudnessProcResult::UnsupportedFormat},
                    SettingsCase{"InfiniteShortTermMax", [](LoudnessProcSettings& s) { s.shortTermMaxLufs = -std::numeric_limits<float>::infinity(); },
                                 BKLoudnessProcResult::UnsupportedFormat}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST(LoudnessProcessorCalls, RefusedConfigureKeepsThePreviousConfiguration)
{
    ProcessorDriver driver;
    // The first configuration must take effect so that the later refusal has something to keep.
    ASSERT_EQ(driver.configure(48000, 2), BKLoudnessProcResult::Ok);
    ASSERT_EQ(driver.configure(11025, 2), BKLoudnessProcResult::UnsupportedFormat);
    bktest::Programme programme(48000, 2);
    programme.sine(1000, 2.0, -23.0);
    // If the refused 11025 Hz configuration had replaced 48 kHz stereo, a 48 kHz sine at -23 LUFS
    // would not measure -23 within 0.1 LU.
    const ProcessorDriver::Pass pass = driver.run(1, programme.channels(), 48000);
    EXPECT_EQ(pass.rejected, 0);
    EXPECT_NEAR(driver.summary().integratedLufs, -23.0, 0.1);
}

TEST(LoudnessProcessorCalls, RefusesCallsOutOfOrderWithoutCallingBack)
{
    ProcessorDriver driver;
    int calls = 0;
    // A lambda without captures converts to the plain function pointer the callback type needs.
    // The call count travels through the context pointer.
    auto count = [](void* context, const float* const*, int32_t) -> int32_t {
        ++*static_cast<int*>(context);
        return 0;
    };
    const float silence[64] = {};
    const float* channels[2] = {silence, silence};
    BKLoudnessProc& p = driver.processor();
    // Before Configure, Begin and Process both answer NotConfigured.
    EXPECT_EQ(p.Begin(1, count, &calls), BKLoudnessProcResult::NotConfigured);
    EXPECT_EQ(p.Process(channels, 64, nullptr), BKLoudnessProcResult::NotConfigured);
    ASSERT_EQ(driver.configure(48000, 2), BKLoudnessProcResult::Ok);
    // After Configure but before Begin, Process answers NoPass.
    EXPECT_EQ(p.Process(channels, 64, nullptr), BKLoudnessProcResult::NoPass);
    // Only modes 1 and 2 are accepted, so 0 and 3 are both refused.
    EXPECT_EQ(p.Begin(0, count, &calls), BKLoudnessProcResult::InvalidArgument);
    EXPECT_EQ(p.Begin(3, count, &calls), BKLoudnessProcResult::InvalidArgument);
    ASSERT_EQ(p.Begin(1, count, &calls), BKLoudnessProcResult::Ok);
    EXPECT_EQ(p.Process(channels, 0, nullptr), BKLoudnessProcResult::InvalidArgument);
    // Zero frames and 48001 frames are refused at 48 kHz. Elsewhere a 48000-frame call is accepted
    // in the same configuration.
    EXPECT_EQ(p.Process(channels, 48001, nullptr), BKLoudnessProcResult::InvalidArgument);
    EXPECT_EQ(p.Process(nullptr, 64, nullptr), BKLoudnessProcResult::InvalidArgument);
    const float* missing[2] = {silence, nullptr};
    EXPECT_EQ(p.Process(missing, 64, nullptr), BKLoudnessProcResult::InvalidArgument);
    // None of the refused calls reached the callback.
    EXPECT_EQ(calls, 0);
    // The first valid Process calls back exactly once.
    EXPECT_EQ(p.Process(channels, 64, nullptr), BKLoudnessProcResult::Ok);
    EXPECT_EQ(calls, 1);
    LoudnessResults results{};
    // Only a mode 1 pass has run, so mode 2 results answer NoPass. Mode 0 and a null destination
    // are both argument errors.
    EXPECT_EQ(p.GetResults(2, &results), BKLoudnessProcResult::NoPass);
    EXPECT_EQ(p.GetResults(0, &results), BKLoudnessProcResult::InvalidArgument);
    EXPECT_EQ(p.GetResults(1, nullptr), BKLoudnessProcResult::InvalidArgument);
    EXPECT_EQ(p.GetSummary(nullptr), BKLoudnessProcResult::InvalidArgument);
}

class CallbackContract : public testing::TestWithParam<int32_t> {};

// Once per Process call, with exactly that call's frames, in both modes; the output is the
// input (analysis) or the corrected input (correction) delayed by the latency.
TEST_P(CallbackContract, OncePerProcessCallWithItsFrames)
{
    const int32_t mode = GetParam();
    constexpr int rate = 48000;
    bktest::Programme programme(rate, 2);
    programme.pinkNoise(1.5, -30.0, 3);
    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(rate, 2), BKLoudnessProcResult::Ok);
    // Correction needs a finished analysis pass, so an analysis pass over the same programme runs
    // first.
    if (mode == 2)
        driver.run(1, programme.channels(), rate);
    // The driver cycles through these chunk sizes. Take a 72000-frame programme: the first nine
    // calls cover 52864 frames, the next eight add 4864, and the 18th call takes the last 14272
    // frames, cut down from 48000.
    const std::vector<int> splits = {1, 2, 4, 8, 12, 13, 25, 4799, 48000};
    const ProcessorDriver::Pass pass = driver.run(mode, programme.channels(), rate, splits);
    int expectedCalls = 0;
    // This repeats the driver's splitting, where each chunk is the next size in the cycle but no
    // more than the frames left, to count the callbacks it must make.
    for (int64_t done = 0; done < programme.frames(); ++expectedCalls)
        done += std::min<int64_t>(splits[static_cast<size_t>(expectedCalls) % splits.size()], programme.frames() - done);
    EXPECT_EQ(pass.callbacks, expectedCalls);
    EXPECT_TRUE(pass.framesMatched);
    ASSERT_EQ(static_cast<int64_t>(pass.output[0].size()), programme.frames());
    const int latency = bktest::expectedLatency(rate);
    // Analysis passes the input through unchanged. Correction scales it by the gain in the
    // summary, converted from dB to amplitude.
    const float gain = mode == 1 ? 1.0f : static_cast<float>(bktest::dbToAmplitude(driver.summary().correctionGainDb));
    for (int c = 0; c < 2; ++c) {
        // The first latency frames have no input behind them yet and must be exactly zero.
        for (int i = 0; i < latency; ++i)
            ASSERT_EQ(pass.output[c][i], 0.0f);
        // After that, output frame i must match input frame i minus latency times the gain. This
        // is checked every 97 frames.
        for (int64_t i = latency; i < programme.frames(); i += 97)
            ASSERT_NEAR(pass.output[c][i], gain * programme.channels()[c][i - latency], 1e-6f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CallbackContract, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int32_t>& info) { return info.param == 1 ? "Analysis" : "Correction"; });

// The callback drops each output block and returns 0, so the allocation test counts only the
// library's own work.
int32_t discard(void*, const float* const*, int32_t)
{
    return 0;
}

// Configure may allocate; nothing else may, not even at the start or end of a pass.
TEST(LoudnessProcessorCalls, AllocatesNothingOutsideConfigure)
{
    constexpr int rate = 48000;
    bktest::Programme programme(rate, 6);
    programme.pinkNoise(2.0, -20.0, 9);
    // The pointer array is allocated here, before the count is taken, so refreshing it inside the
    // loop adds no allocations.
    std::vector<const float*> channels(6);
    ProcessorDriver driver;
    const long beforeConfigure = allocationCount.load();
    ASSERT_EQ(driver.configure(rate, 6), BKLoudnessProcResult::Ok);
    // If Configure itself showed no allocation, the counter could not see the library's heap use,
    // and the zero check at the end would pass for nothing.
    ASSERT_GT(allocationCount.load(), beforeConfigure) << "the counter does not see the library's allocations";
    BKLoudnessProc& p = driver.processor();
    LoudnessResults results{};
    LoudnessSummary summary{};
    const long before = allocationCount.load();
    // Both modes run, each counting Begin, Process, GetResults and GetSummary. Return values are
    // ignored; only allocations matter here.
    for (int32_t mode : {1, 2}) {
        p.Begin(mode, discard, nullptr);
        // The programme goes in as chunks of 4801 frames, and the last chunk holds whatever
        // remains.
        for (int64_t done = 0; done < programme.frames(); done += 4801) {
            const int n = static_cast<int>(std::min<int64_t>(4801, programme.frames() - done));
            for (int c = 0; c < 6; ++c)
                channels[c] = programme.channels()[c].data() + done;
            p.Process(channels.data(), n, nullptr);
        }
        p.GetResults(mode, &results);
        p.GetSummary(&summary);
    }
    EXPECT_EQ(allocationCount.load() - before, 0);
}

} // namespace
