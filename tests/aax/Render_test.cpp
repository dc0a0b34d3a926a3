// The render procedures as a host's real-time thread calls them: bypass, the effect found through
// its address packet, metering, the three components' procedures and tap order, several records
// in one call, the framework's ProcessBlock, and no allocation on the way.
#include "AAXMivo_Describe.h"
#include "AAXMivo_Render.h"
#include "AaxTestSupport.h"
#include "BKMivoDSP.h"
#include "CSRVMivoPlugInAAX.h"
#include "ContextRecord.h"
#include "CountedAllocations.h"
#include "Ebur128Reference.h"
#include "FakeTickCounter.h"
#include "HostedEffect.h"
#include "NamedCase.h"
#include "RecordingDescription.h"
#include "TestDSPObject.h"
#include "TestPlugInAAX.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using aaxtest::TestPlugInAAX;
using testing::ElementsAre;
using testing::Pair;

constexpr std::int32_t kFrames = 509; // not a multiple of four: the scalar tail runs too

// A DSP algorithm object that writes half its input: the output differs from the input, so each
// tap shows whether it meters the input or the output.
class HalvingDSPObject : public TestDSPObject {
public:
    void ProcessBlock(float** inputs, float** outputs, float*, float*, int frames, int*, int*) noexcept override
    {
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < frames; ++i) {
                outputs[c][i] = 0.5f * inputs[c][i];
            }
        }
    }
    int SetChannels(int inputChannels, int outputChannels) override
    {
        channels = inputChannels;
        return TestDSPObject::SetChannels(inputChannels, outputChannels);
    }

private:
    int channels = 2;
};

class HalvingPlugInAAX : public TestPlugInAAX {
public:
    HalvingPlugInAAX() : TestPlugInAAX(std::make_unique<HalvingDSPObject>()) {}

protected:
    ~HalvingPlugInAAX() override = default;
};

// The test effect over the product's correction DSP object.
class CorrectionPlugInAAX : public TestPlugInAAX {
public:
    CorrectionPlugInAAX() : TestPlugInAAX(std::make_unique<BKMivoDSP>(48000.0, 256)) {}

protected:
    ~CorrectionPlugInAAX() override = default;
};

std::vector<float> noise(std::uint32_t seed, float amplitude, std::int32_t frames = kFrames)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (float& sample : samples) {
        sample = uniform(generator);
    }
    return samples;
}

std::vector<float> sine(double frequencyHz, float amplitude, std::int32_t frames = kFrames)
{
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequencyHz * static_cast<double>(i) / 48000.0));
    }
    return samples;
}

// The allocation counter renderOnThread reads on its render thread.
long renderThreadAllocations()
{
    return threadAllocationCount;
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

mivoaax::RenderProcedure procedureFor(int channels)
{
    return channels == 1 ? aaxmivo::RenderMono : channels == 2 ? aaxmivo::RenderStereo : aaxmivo::Render5_1;
}

mivoaax::StemFormat stemFormatFor(int channels)
{
    return channels == 1 ? mivoaax::AAX_eStemFormat_Mono
                         : channels == 2 ? mivoaax::AAX_eStemFormat_Stereo : mivoaax::AAX_eStemFormat_5_1;
}

// One instance of Effect as a host made, initialised and fed it: its record for `channels`
// channels holds the packets the start posted.
template <class Effect>
class Instance {
public:
    explicit Instance(int channels, fakeaax::EffectHostSetup setup = withRate(48000.0), bool initialise = true)
        : host(fakeaax::makeInstance<Effect>(), adapted(std::move(setup), channels)),
          plugIn(static_cast<Effect&>(host.effect())),
          record(host.record(channels, kFrames))
    {
        if (initialise) {
            EXPECT_EQ(host.initialize(), mivoaax::kSuccess);
        }
        host.deliverPackets();
    }

    static fakeaax::EffectHostSetup withRate(double rateHz)
    {
        fakeaax::EffectHostSetup setup;
        setup.sampleRateHz = rateHz;
        return setup;
    }

    // The host's way to switch the Master Bypass: a request, its answer, the packet delivered.
    void setBypass(bool on)
    {
        host.effect().SetParameterNormalizedValue("MasterBypassID", on ? 1.0 : 0.0);
        host.pump();
        host.deliverPackets();
    }

    void feed(std::uint32_t seed, float amplitude)
    {
        for (int c = 0; c < record.channels(); ++c) {
            record.setInput(c, noise(seed + static_cast<std::uint32_t>(c), amplitude));
        }
    }

    long render() { return fakeaax::renderOnThread(procedureFor(record.channels()), {&record}); }

    fakeaax::HostedEffect host;
    Effect& plugIn;
    fakeaax::ContextRecord& record;

private:
    static fakeaax::EffectHostSetup adapted(fakeaax::EffectHostSetup setup, int channels)
    {
        setup.inputStemFormat = stemFormatFor(channels);
        return setup;
    }
};

// ---- Master Bypass ----

TEST(RenderBypass, CopiesTheInputMetersItsPeakOnBothTapsAndLeavesTheDSPObjectAlone)
{
    Instance<HalvingPlugInAAX> instance(2);
    instance.setBypass(true);
    ASSERT_EQ(instance.record.bypass(), 1);
    instance.feed(11, 0.7f);
    instance.render();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(instance.record.output(c), instance.record.input(c)) << "channel " << c;
        const float peak = peakOf(instance.record.input(c));
        EXPECT_EQ(instance.record.inputTap(c), peak);
        EXPECT_EQ(instance.record.outputTap(c), peak);
    }
    EXPECT_EQ(instance.plugIn.dsp().blocks, 0);

    // Switched off again, the effect processes.
    instance.setBypass(false);
    instance.render();
    EXPECT_EQ(instance.plugIn.dsp().blocks, 1);
    EXPECT_EQ(instance.record.output(0)[7], 0.5f * instance.record.input(0)[7]);
}

// ---- The correction DSP object without a pass ----

// Renders stereo noise of falling and rising level into record, one call per level (render makes
// the call): with no analysis or correction pass the correction object writes its input through,
// and the taps (read and reset by the host first) follow the running peak, never decreasing.
void expectWrittenThroughWithRunningPeaks(fakeaax::ContextRecord& record, const std::function<void()>& render)
{
    record.resetTaps();
    float runningPeak[2] = {0.0f, 0.0f};
    const float levels[] = {0.6f, 0.1f, 0.9f, 0.3f};
    std::uint32_t seed = 100;
    for (const float level : levels) {
        for (int c = 0; c < 2; ++c) {
            record.setInput(c, noise(seed + static_cast<std::uint32_t>(c), level));
        }
        seed += 7;
        render();
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(record.output(c), record.input(c)) << "level " << level;
            const float previous = runningPeak[c];
            runningPeak[c] = std::max(runningPeak[c], peakOf(record.input(c)));
            EXPECT_EQ(record.inputTap(c), runningPeak[c]);
            EXPECT_EQ(record.outputTap(c), runningPeak[c]);
            EXPECT_GE(record.inputTap(c), previous);
        }
    }
}

TEST(RenderCorrection, WritesTheInputThroughAndTapsHoldTheRunningPeak)
{
    Instance<CorrectionPlugInAAX> instance(2);
    expectWrittenThroughWithRunningPeaks(instance.record, [&] { instance.render(); });
    EXPECT_EQ(instance.plugIn.dsp().blocks, 4);
}

// ---- The three components ----

struct FormatCase : mivotest::NamedCase {
    mivoaax::StemFormat stemFormat;
    int channels;
    mivoaax::RenderProcedure procedure;
    // The component's meter list in tap order.
    std::vector<std::string> meters;
};

class RenderFormat : public testing::TestWithParam<FormatCase> {};

std::string codeText(mivoaax::FourCharCode code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += static_cast<char>((code >> shift) & 0xFF);
    }
    return text;
}

// Each component's description names its own procedure; rendering with it meters channel c's input
// on the tap the meter list names for it and its (halved) output on the output tap of the same
// channel, inputs first.
TEST_P(RenderFormat, EachComponentCallsItsOwnProcedureAndMetersInMeterListOrder)
{
    const FormatCase& c = GetParam();
    fakeaax::DescriptionRecord description;
    mivoaax::IComponentDescriptor* component = description.newComponentDescriptor("effect", "test");
    aaxmivo::DescribeStemFormat(c.stemFormat, *component);
    const fakeaax::ComponentRecord& declared = static_cast<fakeaax::RecordingComponentDescriptor*>(component)->current();
    ASSERT_EQ(declared.render, c.procedure);
    std::vector<std::string> meters;
    for (const mivoaax::FourCharCode code : declared.meters) {
        meters.push_back(codeText(code));
    }
    ASSERT_EQ(meters, c.meters);

    Instance<HalvingPlugInAAX> instance(c.channels);
    // A different level on every channel: channel k's input peaks near (k + 1) / 8.
    std::vector<float> inputPeaks;
    for (int k = 0; k < c.channels; ++k) {
        const std::vector<float> samples = sine(440.0 * (k + 1), static_cast<float>(k + 1) / 8.0f);
        instance.record.setInput(k, samples);
        inputPeaks.push_back(peakOf(samples));
    }
    fakeaax::renderOnThread(declared.render, {&instance.record});
    EXPECT_EQ(instance.plugIn.dsp().blocks, 1);

    std::map<std::string, float> shown;
    for (std::size_t tap = 0; tap < meters.size(); ++tap) {
        shown[meters[tap]] = instance.record.tap(static_cast<int>(tap));
    }
    for (int k = 0; k < c.channels; ++k) {
        EXPECT_EQ(shown[c.meters[static_cast<std::size_t>(k)]], inputPeaks[static_cast<std::size_t>(k)]) << "input " << k;
        EXPECT_EQ(shown[c.meters[static_cast<std::size_t>(c.channels + k)]], 0.5f * inputPeaks[static_cast<std::size_t>(k)])
            << "output " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Components, RenderFormat,
    testing::Values(FormatCase{{"Mono"}, mivoaax::AAX_eStemFormat_Mono, 1, aaxmivo::RenderMono, {"Min ", "Mo  "}},
                    FormatCase{{"Stereo"}, mivoaax::AAX_eStemFormat_Stereo, 2, aaxmivo::RenderStereo,
                               {"MinL", "MinR", "MoL ", "MoR "}},
                    FormatCase{{"Surround5_1"}, mivoaax::AAX_eStemFormat_5_1, 6, aaxmivo::Render5_1,
                               {"MinL", "MinC", "MinR", "MiLs", "MiRs", "MiLF", "MoL ", "MoC ", "MoR ", "MoLs", "MoRs", "MoLF"}}),
    mivotest::CaseName());

// ---- Without the effect's address ----

struct EmptyAddressCase : mivotest::NamedCase {
    bool controller;  // a host without controller takes no packet
    bool initialise;  // an instance not yet initialised has posted none
};

class RenderWithoutEffectAddress : public testing::TestWithParam<EmptyAddressCase> {};

TEST_P(RenderWithoutEffectAddress, PassesTheAudioThroughAndMetersIt)
{
    fakeaax::EffectHostSetup setup;
    setup.controller = GetParam().controller;
    Instance<HalvingPlugInAAX> instance(2, setup, GetParam().initialise);
    ASSERT_EQ(instance.record.effectAddress(), nullptr);
    instance.feed(21, 0.4f);
    instance.render();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(instance.record.output(c), instance.record.input(c));
        EXPECT_EQ(instance.record.inputTap(c), peakOf(instance.record.input(c)));
        EXPECT_EQ(instance.record.outputTap(c), peakOf(instance.record.input(c)));
    }
    EXPECT_EQ(instance.plugIn.dsp().blocks, 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RenderWithoutEffectAddress,
                         testing::Values(EmptyAddressCase{{"NoController"}, false, true},
                                         EmptyAddressCase{{"NotInitialised"}, true, false}),
                         mivotest::CaseName());

// ---- Several records in one call ----

TEST(RenderRecords, EveryRecordOfOneCallIsProcessedWithItsOwnEffect)
{
    Instance<HalvingPlugInAAX> first(2);
    Instance<HalvingPlugInAAX> bypassed(2);
    Instance<HalvingPlugInAAX> third(2);
    bypassed.setBypass(true);
    first.feed(1, 0.2f);
    bypassed.feed(2, 0.5f);
    third.feed(3, 0.9f);
    fakeaax::renderOnThread(aaxmivo::RenderStereo, {&first.record, &bypassed.record, &third.record});

    for (Instance<HalvingPlugInAAX>* processed : {&first, &third}) {
        EXPECT_EQ(processed->plugIn.dsp().blocks, 1);
        const std::vector<float> in = processed->record.input(1);
        const std::vector<float> out = processed->record.output(1);
        for (std::size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(out[i], 0.5f * in[i]) << "frame " << i;
        }
        EXPECT_EQ(processed->record.outputTap(1), 0.5f * peakOf(in));
    }
    EXPECT_EQ(bypassed.plugIn.dsp().blocks, 0);
    EXPECT_EQ(bypassed.record.output(0), bypassed.record.input(0));
}

// A host rendering in place gets the input metered as it came in.
TEST(RenderRecords, InPlaceRenderingMetersTheInputBeforeItIsOverwritten)
{
    Instance<HalvingPlugInAAX> instance(1);
    instance.record.renderInPlace();
    const std::vector<float> samples = noise(5, 0.8f);
    instance.record.setInput(0, samples);
    instance.render();
    EXPECT_EQ(instance.record.inputTap(0), peakOf(samples));
    EXPECT_EQ(instance.record.outputTap(0), 0.5f * peakOf(samples));
}

// ---- The framework's ProcessBlock ----

struct TransportCase : mivotest::NamedCase {
    bool transport;
    bool answers;
};

class RenderTransport : public testing::TestWithParam<TransportCase> {};

// Tempo and transport reach the DSP object when the host answers; what the block lists changed is
// pushed: a status value to the DSP object and the editor, a host parameter to the host.
TEST_P(RenderTransport, PassesTempoAndPlayingAndPushesWhatTheBlockChanged)
{
    fakeaax::EffectHostSetup setup;
    setup.sampleRateHz = 48000.0;
    setup.transport = GetParam().transport;
    setup.transportAnswers = GetParam().answers;
    setup.tempoBpm = 96.0;
    setup.playing = true;
    Instance<TestPlugInAAX> instance(2, setup);
    aaxtest::StatusPlugInDSP& dsp = instance.plugIn.dsp();
    dsp.status[12] = 0.25f;
    dsp.processListing = {12, 3, 40};
    const std::size_t requestsBefore = instance.host.requests().size();
    instance.feed(9, 0.5f);
    instance.render();

    const bool answered = GetParam().transport && GetParam().answers;
    EXPECT_EQ(dsp.tempoBpm, answered ? 96.0 : 0.0);
    EXPECT_EQ(dsp.transportCalls, answered ? 1 : 0);
    EXPECT_EQ(dsp.IsTransportPlaying(), answered);
    EXPECT_EQ(instance.host.tempoQuestions(), GetParam().transport ? 1 : 0);

    EXPECT_THAT(dsp.setCalls, ElementsAre(Pair(12, 0.25f)));
    EXPECT_THAT(instance.plugIn.sink().parameterChanges, ElementsAre(Pair(12, 0.25f)));
    ASSERT_EQ(instance.host.requests().size(), requestsBefore + 1);
    EXPECT_EQ(instance.host.requests().back().id, "par3");
    EXPECT_EQ(instance.host.requests().back().normalized, static_cast<double>(dsp.GetParameter(3)));
}

INSTANTIATE_TEST_SUITE_P(Hosts, RenderTransport,
                         testing::Values(TransportCase{{"Answering"}, true, true},
                                         TransportCase{{"Refusing"}, true, false},
                                         TransportCase{{"WithoutTransport"}, false, true}),
                         mivotest::CaseName());

// ---- No allocation on the render path ----

// After the first blocks (which size the DSP object's scratch buffers and report the format), a
// processing and a bypassed instance render without a single allocation.
TEST(RenderAllocation, TheRenderPathAllocatesNothing)
{
    Instance<CorrectionPlugInAAX> processing(2);
    Instance<CorrectionPlugInAAX> bypassed(2);
    bypassed.setBypass(true);
    std::vector<fakeaax::ContextRecord*> records{&processing.record, &bypassed.record};
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        fakeaax::renderOnThread(aaxmivo::RenderStereo, records);
    }
    // A new block length makes the correction object report its format again, a status value the
    // test objects record: their records get room beforehand, so only the render path is counted.
    processing.plugIn.dsp().setCalls.reserve(64);
    processing.plugIn.sink().parameterChanges.reserve(64);
    const std::size_t statusPushes = processing.plugIn.dsp().setCalls.size();
    const std::int32_t blockFrames[] = {kFrames, 64, 3, kFrames};
    for (const std::int32_t frames : blockFrames) {
        processing.record.setFrames(frames);
        bypassed.record.setFrames(frames);
        processing.feed(31, 0.5f);
        bypassed.feed(32, 0.5f);
        EXPECT_EQ(fakeaax::renderOnThread(aaxmivo::RenderStereo, records, renderThreadAllocations), 0)
            << frames << " frames";
    }
    EXPECT_EQ(processing.plugIn.dsp().blocks, 6);
    // The length changes did push status values on the way.
    EXPECT_GT(processing.plugIn.dsp().setCalls.size(), statusPushes);
}

// ---- The product effect ----

// The product's effect as a host made it from the bundle: stereo at 48 kHz, initialised, its
// record holding the packets the start posted, rendered with the stereo component's procedure.
class BundledInstance {
public:
    BundledInstance(fakeaax::FakeAaxHost& bundle, bool playing)
        : host(bundle.createInstance(mivoaax::ProcPtrKind::EffectParameters), setupFor(playing)),
          record(host.record(2, kFrames)),
          procedure(bundle.description().addedEffect()->component(mivoaax::AAX_eStemFormat_Stereo)->render)
    {
        EXPECT_EQ(host.initialize(), mivoaax::kSuccess);
        host.deliverPackets();
    }

    void setBypass(bool on)
    {
        host.effect().SetParameterNormalizedValue("MasterBypassID", on ? 1.0 : 0.0);
        host.pump();
        host.deliverPackets();
    }

    fakeaax::HostedEffect host;
    fakeaax::ContextRecord& record;
    mivoaax::RenderProcedure procedure;

private:
    static fakeaax::EffectHostSetup setupFor(bool playing)
    {
        fakeaax::EffectHostSetup setup;
        setup.sampleRateHz = 48000.0;
        setup.playing = playing;
        return setup;
    }
};

class BundledRender : public aaxtest::DescribedBundle {
protected:
    BundledInstance& instance()
    {
        if (instances.empty()) {
            addInstance();
        }
        return *instances.front();
    }
    BundledInstance& addInstance(bool playing = true)
    {
        return *instances.emplace_back(std::make_unique<BundledInstance>(host, playing));
    }
    void TearDown() override { instances.clear(); }

    std::vector<std::unique_ptr<BundledInstance>> instances;
};

// The bypassed product never reaches its effect (the only one to ask the host's transport); off
// again, the effect takes the block and, with no pass running, writes the input through.
TEST_F(BundledRender, BypassCopiesTheInputMetersItOnBothTapsAndLeavesTheEffectAlone)
{
    BundledInstance& product = instance();
    product.setBypass(true);
    ASSERT_EQ(product.record.bypass(), 1);
    ASSERT_NE(product.record.effectAddress(), nullptr);
    for (int c = 0; c < 2; ++c) {
        product.record.setInput(c, noise(41 + static_cast<std::uint32_t>(c), 0.7f));
    }
    fakeaax::renderOnThread(product.procedure, {&product.record});
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(product.record.output(c), product.record.input(c)) << "channel " << c;
        const float peak = peakOf(product.record.input(c));
        EXPECT_EQ(product.record.inputTap(c), peak);
        EXPECT_EQ(product.record.outputTap(c), peak);
    }
    EXPECT_EQ(product.host.playingQuestions(), 0);
    EXPECT_EQ(product.host.tempoQuestions(), 0);

    product.setBypass(false);
    expectWrittenThroughWithRunningPeaks(product.record,
                                         [&] { fakeaax::renderOnThread(product.procedure, {&product.record}); });
    EXPECT_EQ(product.host.tempoQuestions(), 4);
    EXPECT_GE(product.host.playingQuestions(), 4);
}

// From the very first block (which reports the format the start left to report), a processing and
// a bypassed instance of the product render without one allocation on the render thread, also when
// the host changes the block length between calls and after it restored a state chunk.
TEST_F(BundledRender, TheRenderPathAllocatesNothingFromTheFirstBlockOn)
{
    BundledInstance& processing = addInstance();
    BundledInstance& bypassed = addInstance();
    bypassed.setBypass(true);
    // The counter sees the bundle's allocations: its state chunk is built in strings.
    const long beforeChunk = threadAllocationCount;
    const fakeaax::TakenChunk stored = processing.host.takeChunk(mivoaax::fourCharCode("stch"));
    ASSERT_EQ(stored.result, mivoaax::kSuccess);
    ASSERT_GT(threadAllocationCount, beforeChunk);

    const std::vector<fakeaax::ContextRecord*> records{&processing.record, &bypassed.record};
    const auto renderBlocks = [&](std::uint32_t seed) {
        const std::int32_t blockFrames[] = {kFrames, 64, 3, 1, kFrames};
        for (const std::int32_t frames : blockFrames) {
            for (fakeaax::ContextRecord* record : records) {
                record->setFrames(frames);
                for (int c = 0; c < 2; ++c) {
                    record->setInput(c, noise(seed++, 0.5f, frames));
                }
            }
            EXPECT_EQ(fakeaax::renderOnThread(processing.procedure, records, renderThreadAllocations), 0)
                << frames << " frames";
            EXPECT_EQ(processing.record.output(1), processing.record.input(1)) << frames << " frames";
        }
    };
    renderBlocks(300);

    // The restore makes the DSP object read a whole document; the host answers its value requests.
    ASSERT_EQ(processing.host.setChunk(mivoaax::fourCharCode("stch"), stored.bytes), mivoaax::kSuccess);
    processing.host.pump();
    processing.host.deliverPackets();
    renderBlocks(400);
}

// The effect made in this process, where the test can start a pass on its DSP object.
class ProductPlugInAAX : public CSRVMivoPlugInAAX {
public:
    CSRVMivoPlugInDSP& dsp() const { return *GetMivoDSPObject(); }

protected:
    ~ProductPlugInAAX() override = default;
};

struct PlayingCase : mivotest::NamedCase {
    bool playing;
};

class ProductRenderTransport : public testing::TestWithParam<PlayingCase> {};

// The analysis pass measures what the real-time path renders while the host's transport plays,
// and sees nothing while it is stopped.
TEST_P(ProductRenderTransport, APassSeesTheRenderedAudioOnlyWhileTheHostPlays)
{
    fakeaax::EffectHostSetup setup = Instance<ProductPlugInAAX>::withRate(48000.0);
    setup.playing = GetParam().playing;
    Instance<ProductPlugInAAX> instance(2, setup);
    constexpr int kBlocks = 200; // about 2.1 s
    bktest::Programme programme(48000, 2);
    programme.pinkNoise(static_cast<double>(kBlocks * kFrames) / 48000.0, -26.0, 77u);
    const double sourceLufs = bktest::readWithEbur128(programme.channels(), 48000).integratedLufs;

    instance.plugIn.dsp().StartAnalysisPass(kBlocks * kFrames);
    for (int block = 0; block < kBlocks; ++block) {
        for (int c = 0; c < 2; ++c) {
            const auto first = programme.channels()[static_cast<std::size_t>(c)].begin() + block * kFrames;
            instance.record.setInput(c, std::vector<float>(first, first + kFrames));
        }
        instance.render();
    }
    instance.plugIn.dsp().FinishAnalysisPass();
    int count = 0;
    const float* summary = instance.plugIn.dsp().GetDataArray(BKMivoDSP::kAnalysisSummary, count);
    ASSERT_EQ(count, 19);
    if (GetParam().playing) {
        EXPECT_NEAR(summary[0], sourceLufs, 0.1);
    } else {
        EXPECT_FALSE(std::fabs(summary[0] - sourceLufs) < 10.0) << summary[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Transport, ProductRenderTransport,
                         testing::Values(PlayingCase{{"Playing"}, true}, PlayingCase{{"Stopped"}, false}),
                         mivotest::CaseName());

// Long after a preset load or a state restore, the status values a block reports go back to the
// DSP object on the render thread: they neither build a text or document for the editor nor mark
// the preset modified.
TEST(ProductRenderAllocation, BlocksLongAfterARestoreAllocateNothingAndModifyNoPreset)
{
    FakeTickCounter ticks(5000);
    Instance<ProductPlugInAAX> instance(2);
    CSRVMivoPlugInDSP& dsp = instance.plugIn.dsp();
    const std::string chunk = instance.host.takeChunk(mivoaax::fourCharCode("stch")).bytes;
    const std::string dspChunk("\x02\x00", 2);

    const std::function<void()> restores[] = {
        [&] { ASSERT_EQ(instance.host.setChunk(mivoaax::fourCharCode("stch"), chunk), mivoaax::kSuccess); },
        [&] { ASSERT_EQ(instance.host.setChunk(mivoaax::fourCharCode("srdc"), dspChunk), mivoaax::kSuccess); },
        [&] { instance.plugIn.SelectProgram(3); },
    };
    for (const auto& restore : restores) {
        restore();
        instance.host.pump();
        const int presetNumber = static_cast<int>(dsp.GetParameter(statusIndex(StatusPresetNumber)));
        for (const std::uint32_t laterMs : {0u, 600u, 60000u}) {
            ticks.advance(laterMs);
            instance.feed(51, 0.5f);
            EXPECT_EQ(fakeaax::renderOnThread(procedureFor(2), {&instance.record}, renderThreadAllocations), 0)
                << "preset " << presetNumber << ", " << laterMs << " ms later";
            instance.host.pump();
            EXPECT_EQ(dsp.GetParameter(statusIndex(StatusPresetModified)), 0.0f)
                << "preset " << presetNumber << ", " << laterMs << " ms later";
            EXPECT_FALSE(dsp.IsPresetModified());
        }
    }
}

} // namespace
