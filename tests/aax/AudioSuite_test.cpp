// The AudioSuite processor of the bundle, run by the fake host over in-memory tracks: the two
// passes end to end (read by libebur128), the latency compensation at each rate, the rates no pass
// runs at, the Master Bypass, and the hosts and orders that would otherwise overrun or misread.
#include "AaxTestSupport.h"
#include "AudioSuiteDriver.h"
#include "Ebur128Reference.h"
#include "HostedEffect.h"
#include "NamedCase.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using fakeaax::AudioSuiteDriver;
using fakeaax::GetAudioCall;
using fakeaax::Track;

// Status values of the AAX build, read through the effect.
const char* const kAnalysisAvailableId = "par15";
const char* const kCorrectionAvailableId = "par16";
const char* const kCorrectionStatusId = "par18";
const char* const kProgrammeSecondsId = "par19";

// The Default preset's target loudness and true-peak threshold.
constexpr double kDefaultTargetLufs = -24.0;
constexpr double kDefaultTruePeakDbtp = -2.0;

mivoaax::StemFormat stemFormatFor(int channels)
{
    return channels == 1 ? mivoaax::AAX_eStemFormat_Mono
                         : channels == 6 ? mivoaax::AAX_eStemFormat_5_1 : mivoaax::AAX_eStemFormat_Stereo;
}

Track pinkNoise(int rateHz, int channels, double seconds, double rmsDbfs, std::uint32_t seed)
{
    bktest::Programme programme(rateHz, channels);
    programme.pinkNoise(seconds, rmsDbfs, seed);
    return programme.channels();
}

Track selectionOf(const Track& track, std::int64_t start)
{
    Track selection;
    for (const std::vector<float>& channel : track) {
        selection.emplace_back(channel.begin() + start, channel.end());
    }
    return selection;
}

std::size_t loudestFrame(const std::vector<float>& samples)
{
    const auto loudest = std::max_element(samples.begin(), samples.end(),
                                          [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<std::size_t>(loudest - samples.begin());
}

// One offline instance of the bundle: its effect, as the host made and initialised it for the
// rate and the track's channel count (its transport stopped, as when a host renders offline), and
// its processor, driven over the track.
class AudioSuite : public aaxtest::DescribedBundle {
protected:
    AudioSuiteDriver& start(double rateHz, Track source, fakeaax::AudioSuiteSetup setup = {})
    {
        driver.reset();
        effect.reset();
        fakeaax::EffectHostSetup effectSetup;
        effectSetup.sampleRateHz = rateHz;
        effectSetup.inputStemFormat = stemFormatFor(static_cast<int>(source.size()));
        effect = std::make_unique<fakeaax::HostedEffect>(host.createInstance(mivoaax::ProcPtrKind::EffectParameters),
                                                         effectSetup);
        EXPECT_EQ(effect->initialize(), mivoaax::kSuccess);
        driver = std::make_unique<AudioSuiteDriver>(host.createInstance(mivoaax::ProcPtrKind::HostProcessor),
                                                    effect->effect(), std::move(source), setup);
        return *driver;
    }

    void setBypass(bool on)
    {
        effect->effect().SetParameterNormalizedValue("MasterBypassID", on ? 1.0 : 0.0);
        effect->pump();
    }

    double status(const char* id) const { return effect->value(id).value_or(-1.0); }

    void TearDown() override
    {
        driver.reset();
        effect.reset();
    }

    std::unique_ptr<fakeaax::HostedEffect> effect;
    std::unique_ptr<AudioSuiteDriver> driver;
};

// ---- End to end ----

TEST_F(AudioSuite, BringsNoiseToTheDefaultTargetWithinTheTruePeakThreshold)
{
    constexpr int kRate = 48000;
    Track source = pinkNoise(kRate, 2, 20.0, -30.0, 2024u);
    bktest::scaleToLoudness(source, kRate, -30.0);
    AudioSuiteDriver& run = start(kRate, source);

    run.analyse();
    EXPECT_EQ(status(kAnalysisAvailableId), 1.0);
    const Track rendered = run.render();
    EXPECT_EQ(status(kCorrectionAvailableId), 1.0);
    EXPECT_EQ(status(kCorrectionStatusId), 0.0); // done, no warning

    ASSERT_EQ(rendered.size(), 2u);
    for (const std::vector<float>& channel : rendered) {
        ASSERT_EQ(channel.size(), source[0].size());
        EXPECT_EQ(std::count(channel.begin(), channel.end(), AudioSuiteDriver::kUnwritten), 0);
    }
    const bktest::Ebur128Reading reading = bktest::readWithEbur128(rendered, kRate);
    EXPECT_NEAR(reading.integratedLufs, kDefaultTargetLufs, 0.1);
    EXPECT_LE(reading.truePeakDbtp, kDefaultTruePeakDbtp);
}

// ---- Latency ----

struct RateCase : mivotest::NamedCase {
    int rateHz;
    std::int32_t latencyFrames;
};

class AudioSuiteAlignment : public AudioSuite, public testing::WithParamInterface<RateCase> {};

// A click in a quiet bed keeps its place through the correction: each window is read the latency
// ahead, after the pass's first window has fed the latency's worth from the selection's start.
TEST_P(AudioSuiteAlignment, AClickLeavesTheCorrectionWhereItWasInTheSource)
{
    const RateCase& c = GetParam();
    constexpr std::int64_t kSelectionStart = 1000;
    constexpr std::int32_t kWindow = 4096;
    Track source = pinkNoise(c.rateHz, 2, 1.5, -50.0, 7u);
    const auto click = static_cast<std::size_t>(c.rateHz / 2 + 7);
    source[0][click] = 0.5f;
    source[1][click] = -0.5f;
    AudioSuiteDriver& run = start(c.rateHz, source, {kSelectionStart, -1, kWindow, 0});

    run.analyse();
    run.clearGetAudioCalls();
    const Track rendered = run.render();

    ASSERT_GE(run.getAudioCalls().size(), 2u);
    const GetAudioCall priming = run.getAudioCalls()[0];
    const GetAudioCall firstWindow = run.getAudioCalls()[1];
    EXPECT_EQ(priming.location, kSelectionStart);
    EXPECT_EQ(priming.frames, c.latencyFrames);
    EXPECT_EQ(firstWindow.location, kSelectionStart + c.latencyFrames);
    EXPECT_EQ(firstWindow.frames, kWindow);

    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float>& out = rendered[static_cast<std::size_t>(channel)];
        ASSERT_EQ(out.size(), source[0].size() - kSelectionStart);
        const std::size_t at = loudestFrame(out);
        EXPECT_EQ(at, click - kSelectionStart) << "channel " << channel;
        EXPECT_EQ(std::signbit(out[at]), channel == 1) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioSuiteAlignment,
                         testing::Values(RateCase{{"Rate44100"}, 44100, 29}, RateCase{{"Rate48000"}, 48000, 31},
                                         RateCase{{"Rate96000"}, 96000, 61}),
                         mivotest::CaseName());

// ---- Passes that do not run ----

TEST_F(AudioSuite, AtARateWithoutPassesTheSelectionIsRenderedUnchanged)
{
    constexpr int kRate = 88200;
    const Track source = pinkNoise(kRate, 2, 1.0, -20.0, 3u);
    AudioSuiteDriver& run = start(kRate, source, {500, -1, 4096, 0});
    run.analyse();
    EXPECT_EQ(status(kAnalysisAvailableId), 0.0);
    run.clearGetAudioCalls();
    EXPECT_EQ(run.render(), selectionOf(source, 500));
    EXPECT_EQ(status(kCorrectionAvailableId), 0.0);
    // Nothing read ahead: the latency is 0 and the input is written through.
    EXPECT_TRUE(run.getAudioCalls().empty());
}

TEST_F(AudioSuite, RenderingWithoutAnAnalysisWritesTheInputThroughInPlace)
{
    const Track source = pinkNoise(48000, 2, 1.0, -20.0, 4u);
    AudioSuiteDriver& run = start(48000, source);
    EXPECT_EQ(run.render(), source);
    EXPECT_TRUE(run.getAudioCalls().empty());
    EXPECT_EQ(status(kCorrectionAvailableId), 0.0);
    EXPECT_EQ(status(kCorrectionStatusId), 1.0); // no correction result
}

// ---- Master Bypass ----

TEST_F(AudioSuite, BypassRendersTheSourceAndTheWindowAfterItPrimesAgain)
{
    constexpr std::int32_t kWindow = 2048;
    const Track source = pinkNoise(48000, 2, 1.0, -30.0, 5u);
    AudioSuiteDriver& run = start(48000, source, {0, -1, kWindow, 0});
    run.analyse();
    setBypass(true);
    run.clearGetAudioCalls();
    EXPECT_EQ(run.render(), source);
    EXPECT_TRUE(run.getAudioCalls().empty()); // the processor sees no audio

    // Bypassed for two windows, then switched off: the third window primes first.
    run.clearGetAudioCalls();
    const Track rendered = run.render(-1, [&](int window) {
        if (window == 2) {
            setBypass(false);
        }
    });
    const std::int64_t third = 2 * kWindow;
    ASSERT_GE(run.getAudioCalls().size(), 2u);
    EXPECT_EQ(run.getAudioCalls()[0].location, third);
    EXPECT_EQ(run.getAudioCalls()[0].frames, 31);
    EXPECT_EQ(run.getAudioCalls()[1].location, third + 31);
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_TRUE(std::equal(source[c].begin(), source[c].begin() + third, rendered[c].begin())) << c;
        EXPECT_EQ(std::count(rendered[c].begin(), rendered[c].end(), AudioSuiteDriver::kUnwritten), 0);
    }
}

struct OutputCountCase : mivotest::NamedCase {
    int inputs;
    int outputs;
};

class AudioSuiteBypassOutputs : public AudioSuite, public testing::WithParamInterface<OutputCountCase> {};

// Bypassed, a window copies as many channels as both sides have, and clears any further output.
TEST_P(AudioSuiteBypassOutputs, CopiesTheCommonChannelsAndClearsTheRest)
{
    const OutputCountCase& c = GetParam();
    const Track source = pinkNoise(48000, 2, 0.1, -20.0, 6u);
    AudioSuiteDriver& run = start(48000, source);
    setBypass(true);
    run.processor().PreRender(c.inputs, c.outputs, 512);
    const Track out = run.renderWindow(100, c.inputs, c.outputs, 512);
    const Track in = run.sourceAt(100, c.inputs, 512);
    for (int channel = 0; channel < c.outputs; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        EXPECT_EQ(out[index], channel < c.inputs ? in[index] : std::vector<float>(512, 0.0f)) << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, AudioSuiteBypassOutputs,
                         testing::Values(OutputCountCase{{"FewerOutputs"}, 2, 1},
                                         OutputCountCase{{"MoreOutputs"}, 1, 2}),
                         mivotest::CaseName());

// ---- Windows, channels and hosts ----

// Outside bypass, a render window whose output count differs from its input count is not fed to
// the DSP object (it would read or write channels the host did not give): no audio is read ahead,
// the outputs stay as the host gave them, and the next window of matching counts renders normally.
TEST_P(AudioSuiteBypassOutputs, OutsideBypassAWindowOfUnequalCountsIsLeftAsTheHostGaveIt)
{
    const OutputCountCase& c = GetParam();
    const Track source = pinkNoise(48000, 2, 0.5, -26.0, 7u);
    AudioSuiteDriver& run = start(48000, source);
    run.analyse();
    run.processor().PreRender(c.inputs, c.outputs, 512);
    run.clearGetAudioCalls();
    const Track out = run.renderWindow(100, c.inputs, c.outputs, 512);
    EXPECT_TRUE(run.getAudioCalls().empty());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(c.outputs));
    for (const std::vector<float>& channel : out) {
        EXPECT_EQ(channel, std::vector<float>(512, AudioSuiteDriver::kUnwritten));
    }

    const Track next = run.renderWindow(612, 2, 2, 512);
    EXPECT_FALSE(run.getAudioCalls().empty()) << "a window of the instance's counts is read ahead";
    for (const std::vector<float>& channel : next) {
        EXPECT_EQ(std::count(channel.begin(), channel.end(), AudioSuiteDriver::kUnwritten), 0);
    }
}

// A 5.1 instance: a stereo window of 4096 frames grows the scratch to 2 x 4096; the 5.1 windows of
// 1024 frames that follow need six channels and grow it again, to 6 x 1024. The stereo window is
// not fed (the instance processes six channels).
TEST_F(AudioSuite, AWindowThatShrinksWhileTheChannelsGrowGetsAScratchThatFits)
{
    const Track source = pinkNoise(48000, 6, 0.5, -30.0, 8u);
    AudioSuiteDriver& run = start(48000, source);
    run.processor().PreAnalyze(6, 4096);
    run.analyseWindow(0, 2, 4096);
    EXPECT_TRUE(run.getAudioCalls().empty());
    run.analyseWindow(4096, 6, 1024);
    run.analyseWindow(5120, 6, 1024);
    run.processor().PostAnalyze();

    const std::vector<GetAudioCall> expected{{6, 4096, 31}, {6, 4096 + 31, 1024}, {6, 5120 + 31, 1024}};
    ASSERT_EQ(run.getAudioCalls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(run.getAudioCalls()[i].channels, expected[i].channels) << i;
        EXPECT_EQ(run.getAudioCalls()[i].location, expected[i].location) << i;
        EXPECT_EQ(run.getAudioCalls()[i].frames, expected[i].frames) << i;
    }
}

// A host whose GetAudio answers more frames than the window holds gets the same rendering as an
// honest one, with no write past its buffers.
TEST_F(AudioSuite, FramesAHostAnswersBeyondTheWindowAreNotProcessed)
{
    const Track source = pinkNoise(48000, 2, 2.0, -26.0, 9u);
    start(48000, source).analyse();
    const Track honest = driver->render();
    AudioSuiteDriver& lying = start(48000, source, {0, -1, 4096, 64});
    lying.analyse();
    EXPECT_EQ(lying.render(), honest);
}

struct SelectionCase : mivotest::NamedCase {
    std::int64_t selectionEnd;
};

class AudioSuiteLongSelection : public AudioSuite, public testing::WithParamInterface<SelectionCase> {};

// Selections of more than 2^31 frames (bounds only: the track itself is short) start the analysis
// over the longest programme the DSP object counts, not over the bounds' low 32 bits.
TEST_P(AudioSuiteLongSelection, StartsTheAnalysisOverTheLongestCountableProgramme)
{
    AudioSuiteDriver& run = start(48000, Track(2, std::vector<float>(16, 0.0f)), {0, GetParam().selectionEnd, 4096, 0});
    run.processor().PreAnalyze(2, 4096);
    EXPECT_EQ(status(kAnalysisAvailableId), 1.0);
    EXPECT_NEAR(status(kProgrammeSecondsId), 2147483647.0 / 48000.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Bounds, AudioSuiteLongSelection,
                         testing::Values(SelectionCase{{"LowBitsNegative"}, (std::int64_t{1} << 31) + 1000},
                                         SelectionCase{{"LowBitsOneSecond"}, (std::int64_t{1} << 32) + 48000}),
                         mivotest::CaseName());

} // namespace
