// The product's AAX effect with its real DSP object: made by the bundle's create procedure and
// driven through the fake host, and, where the test must watch the sink or the usage client, made
// in this process with a sink that records what reaches it.
#include "AaxTestSupport.h"
#include "CSRVMivoPlugInAAX.h"
#include "HostedEffect.h"
#include "NamedCase.h"
#include "NestedXml.h"
#include "ProductHostParameters.h"
#include "StateDocumentXml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/thread/locks.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

const mivoaax::ChunkId kStateChunk = mivoaax::fourCharCode("stch");
const mivoaax::ChunkId kDSPChunk = mivoaax::fourCharCode("srdc");

// Value indices of the product's status values in the AAX build.
const char* const kInputChannelsId = "par13";
const char* const kAnalysisStatusId = "par17";
const char* const kPresetNumberId = "par22";
const char* const kPresetModifiedId = "par23";

// ---- Through the bundle ----

// The product's effect as a host made it from the bundle and initialised it.
class BundledEffect : public aaxtest::DescribedBundle {
protected:
    void SetUp() override
    {
        DescribedBundle::SetUp();
        effectHost = std::make_unique<fakeaax::HostedEffect>(host.createInstance(mivoaax::ProcPtrKind::EffectParameters),
                                                             setup());
        ASSERT_EQ(effectHost->initialize(), mivoaax::kSuccess);
    }
    void TearDown() override { effectHost.reset(); }

    virtual fakeaax::EffectHostSetup setup() const { return {}; }

    mivoaax::IEffectParameters& effect() { return effectHost->effect(); }
    fakeaax::HostedEffect& hosted() { return *effectHost; }
    // A value set the way a host sets it: requested, then answered.
    void setThroughHost(const char* id, double value)
    {
        effect().SetParameterNormalizedValue(id, value);
        hosted().pump();
    }

    std::unique_ptr<fakeaax::HostedEffect> effectHost;
};

TEST_F(BundledEffect, OffersTheMasterBypassAndTheEightParameters)
{
    EXPECT_THAT(hosted().parameterIds(),
                ElementsAre("MasterBypassID", "par1", "par2", "par3", "par4", "par5", "par6", "par7", "par8"));
    EXPECT_EQ(hosted().masterBypassId(), "MasterBypassID");
    mivoaax::ParameterValueKind kind{};
    ASSERT_EQ(effect().GetParameterValueKind("MasterBypassID", &kind), mivoaax::kSuccess);
    EXPECT_EQ(kind, mivoaax::ParameterValueKind::Boolean);
    EXPECT_EQ(hosted().valueText("MasterBypassID", 0.0), "bypass");
    EXPECT_EQ(hosted().valueText("MasterBypassID", 1.0), "on");
}

class BundledParameter : public BundledEffect, public testing::WithParamInterface<aaxtest::HostParameterCase> {};

TEST_P(BundledParameter, CarriesTheNameAndNormalisedDefaultOfTheProduct)
{
    aaxtest::expectHostParameter(hosted(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Product, BundledParameter, testing::ValuesIn(aaxtest::kProductHostParameters),
                         mivotest::CaseName());

TEST_F(BundledEffect, StatusValuesAreNoHostParametersAndReadTheDSPObject)
{
    for (int index = 10; index <= 23; ++index) {
        const std::string id = "par" + std::to_string(index);
        std::int32_t position = 0;
        EXPECT_EQ(effect().GetParameterIndex(id.c_str(), &position), mivoaax::kErrorUnknownParameter) << id;
    }
    // The host's stereo input, counted by the DSP object.
    EXPECT_EQ(hosted().value(kInputChannelsId), 2.0);
    EXPECT_EQ(hosted().value(kPresetModifiedId), 0.0);
}

// The analysis status is not the host's: the DSP object takes it at once. A status value is no
// setting of the preset, so it leaves the preset unmodified.
TEST_F(BundledEffect, AStatusValueReachesTheDSPObjectNeverTheHost)
{
    EXPECT_EQ(effect().SetParameterNormalizedValue(kAnalysisStatusId, 0.5), mivoaax::kSuccess);
    EXPECT_EQ(hosted().log().count("PostSetValueRequest"), 0);
    EXPECT_TRUE(hosted().pendingRequests().empty());
    EXPECT_EQ(hosted().value(kPresetModifiedId), 0.0);
}

// What a host does after a restore or a preset choice (asks for the values, echoes them, hands
// status values back) leaves the chosen preset unmodified; a parameter set to another value
// modifies it, a parameter set to its own value does not.
struct PresetKeepingCase : mivotest::NamedCase {
    std::function<void(fakeaax::HostedEffect&)> choose;
    double presetNumber;
};

class BundledPresetKeeping : public BundledEffect, public testing::WithParamInterface<PresetKeepingCase> {};

TEST_P(BundledPresetKeeping, OnlyAParameterChangedToAnotherValueModifiesThePreset)
{
    GetParam().choose(hosted());
    hosted().pump();
    const double present = *hosted().value("par1");
    setThroughHost("par1", present);
    for (int index = 10; index <= 23; ++index) {
        const std::string id = "par" + std::to_string(index);
        effect().SetParameterNormalizedValue(id.c_str(), *hosted().value(id));
    }
    hosted().pump();
    EXPECT_EQ(hosted().value(kPresetNumberId), GetParam().presetNumber);
    EXPECT_EQ(hosted().value(kPresetModifiedId), 0.0);

    setThroughHost("par1", present == 0.25 ? 0.75 : 0.25);
    EXPECT_EQ(hosted().value(kPresetModifiedId), 1.0);
    EXPECT_EQ(hosted().value(kPresetNumberId), GetParam().presetNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BundledPresetKeeping,
    testing::Values(
        PresetKeepingCase{{"FreshInstance"}, [](fakeaax::HostedEffect&) {}, 0.0},
        PresetKeepingCase{{"DSPChunkRestored"},
                          [](fakeaax::HostedEffect& host) {
                              ASSERT_EQ(host.setChunk(kDSPChunk, std::string("\x02\x00", 2)), mivoaax::kSuccess);
                          },
                          2.0},
        PresetKeepingCase{{"StateChunkRestored"},
                          [](fakeaax::HostedEffect& host) {
                              const fakeaax::TakenChunk stored = host.takeChunk(kStateChunk);
                              ASSERT_EQ(host.setChunk(kStateChunk, stored.bytes), mivoaax::kSuccess);
                          },
                          0.0}),
    mivotest::CaseName());

TEST_F(BundledEffect, TheStateChunkIsWhatItAnnouncesAndEndsInThreeSpaces)
{
    const fakeaax::TakenChunk chunk = hosted().takeChunk(kStateChunk);
    ASSERT_EQ(chunk.result, mivoaax::kSuccess);
    EXPECT_EQ(chunk.record.sizeInBytes, chunk.announcedSize);
    EXPECT_EQ(chunk.bytes.size(), chunk.announcedSize);
    EXPECT_EQ(chunk.name(), "SRV State Chunk");
    ASSERT_GT(chunk.bytes.size(), 4u);
    EXPECT_EQ(chunk.bytes.substr(chunk.bytes.size() - 4), ">   ");
    EXPECT_THAT(chunk.bytes, HasSubstr("<PluginState>"));
}

TEST_F(BundledEffect, AStateChangeBetweenSizeAndChunkOverrunsNothing)
{
    const fakeaax::TakenChunk chunk = hosted().takeChunk(kStateChunk, [&] {
        // Marks the preset modified and drops the correction result: a longer document.
        effect().SetParameterNormalizedValue(kAnalysisStatusId, 0.5);
        setThroughHost("par1", 0.123456789);
    });
    ASSERT_EQ(chunk.result, mivoaax::kSuccess);
    EXPECT_EQ(chunk.bytes.size(), chunk.announcedSize);
    EXPECT_EQ(chunk.record.sizeInBytes, chunk.announcedSize);
}

TEST_F(BundledEffect, SetChunkRestoresTheParametersAndCompareFollowsTheState)
{
    setThroughHost("par1", 0.9);
    const fakeaax::TakenChunk stored = hosted().takeChunk(kStateChunk);
    ASSERT_EQ(stored.result, mivoaax::kSuccess);
    const double storedOrder = *hosted().value("par8");

    setThroughHost("par1", 0.1);
    setThroughHost("par8", 1.0);
    EXPECT_EQ(hosted().compareChunk(kStateChunk, stored.bytes), std::make_pair(mivoaax::kSuccess, false));

    EXPECT_EQ(hosted().setChunk(kStateChunk, stored.bytes), mivoaax::kSuccess);
    // The DSP object asks the host for every value it now holds.
    EXPECT_EQ(hosted().pump(), 8);
    EXPECT_DOUBLE_EQ(*hosted().value("par1"), 0.9f);
    EXPECT_DOUBLE_EQ(*hosted().value("par8"), storedOrder);
    EXPECT_EQ(hosted().compareChunk(kStateChunk, stored.bytes), std::make_pair(mivoaax::kSuccess, true));
}

TEST_F(BundledEffect, AMalformedStateChunkIsRefusedAndChangesNothing)
{
    setThroughHost("par1", 0.9);
    const fakeaax::TakenChunk before = hosted().takeChunk(kStateChunk);
    const std::string malformed = "<PluginState><Parameters><Par1><Value>0.1</Value></Parameters>";

    EXPECT_EQ(hosted().setChunk(kStateChunk, malformed), mivoaax::kErrorStateChunk);
    EXPECT_TRUE(hosted().pendingRequests().empty());
    EXPECT_EQ(hosted().compareChunk(kStateChunk, before.bytes), std::make_pair(mivoaax::kSuccess, true));
    EXPECT_EQ(hosted().takeChunk(kStateChunk).bytes, before.bytes);
    // Compared, it gets the layer's answer.
    EXPECT_EQ(hosted().compareChunk(kStateChunk, malformed), std::make_pair(mivoaax::kSuccess, false));
}

// A document nested deeper or longer than a state document can be is refused before it is read
// (the reader would overflow the host thread's stack on 50,000 levels), as a malformed one is.
TEST_F(BundledEffect, ADocumentOutOfTheStateBoundsIsRefusedAndChangesNothing)
{
    setThroughHost("par1", 0.9);
    const fakeaax::TakenChunk before = hosted().takeChunk(kStateChunk);
    std::string longDocument = before.bytes;
    longDocument.insert(longDocument.find("</PluginState>"), std::string(kMaxStateDocumentBytes, ' '));

    for (const std::string& refused : {mivotest::nestedXml(50000), mivotest::nestedXml(kMaxStateDocumentDepth + 1),
                                       longDocument}) {
        EXPECT_EQ(hosted().setChunk(kStateChunk, refused), mivoaax::kErrorStateChunk) << refused.size();
        EXPECT_TRUE(hosted().pendingRequests().empty());
        EXPECT_EQ(hosted().takeChunk(kStateChunk).bytes, before.bytes);
        // Compared, it gets the layer's answer.
        EXPECT_EQ(hosted().compareChunk(kStateChunk, refused), std::make_pair(mivoaax::kSuccess, false));
    }
}

// The DSP object's two bytes: the preset number and whether it was modified.
struct DSPChunkCase : mivotest::NamedCase {
    std::string bytes;
    double presetNumber;
    double presetModified;
};

class BundledDSPChunk : public BundledEffect, public testing::WithParamInterface<DSPChunkCase> {};

TEST_P(BundledDSPChunk, IsTakenOnlyInItsOwnSize)
{
    EXPECT_EQ(hosted().setChunk(kDSPChunk, GetParam().bytes), mivoaax::kSuccess);
    EXPECT_EQ(hosted().value(kPresetNumberId), GetParam().presetNumber);
    EXPECT_EQ(hosted().value(kPresetModifiedId), GetParam().presetModified);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BundledDSPChunk,
                         testing::Values(DSPChunkCase{{"TwoBytes"}, std::string("\x05\x01", 2), 5.0, 1.0},
                                         DSPChunkCase{{"OneByte"}, std::string("\x05", 1), 0.0, 0.0},
                                         DSPChunkCase{{"ThreeBytes"}, std::string("\x05\x01\x01", 3), 0.0, 0.0}),
                         mivotest::CaseName());

// ---- In this process, with the sink and the usage client in view ----

// The product's sink with a record of what reaches it; it goes on to do what the sink does.
class RecordingSink : public CSRVAAXPlugEditorMessage {
public:
    using CSRVAAXPlugEditorMessage::CSRVAAXPlugEditorMessage;

    void SendText(const std::string& text) override
    {
        texts.push_back(text);
        CSRVAAXPlugEditorMessage::SendText(text);
    }
    void ParameterChanged(int index, float normalised) override
    {
        parameterChanges.emplace_back(index, normalised);
        CSRVAAXPlugEditorMessage::ParameterChanged(index, normalised);
    }

    std::vector<std::string> texts;
    std::vector<std::pair<int, float>> parameterChanges;
};

class WatchedMivoPlugInAAX : public CSRVMivoPlugInAAX {
public:
    WatchedMivoPlugInAAX()
        : CSRVMivoPlugInAAX([](CSRVAudioPlugInAAX& effect) -> std::unique_ptr<CSRVAAXPlugEditorMessage> {
              return std::make_unique<RecordingSink>(effect);
          })
    {
    }

    RecordingSink& sink() { return static_cast<RecordingSink&>(*GetEditorSink()); }
    CSRVMivoPlugInDSP& dsp() { return *GetMivoDSPObject(); }

protected:
    ~WatchedMivoPlugInAAX() override = default;
};

fakeaax::EffectHostSetup hostWith(bool controller, double rateHz, mivoaax::StemFormat format)
{
    fakeaax::EffectHostSetup setup;
    setup.controller = controller;
    setup.sampleRateHz = rateHz;
    setup.inputStemFormat = format;
    return setup;
}

// The effect as a host made it, not yet initialised: the test first quiets the usage client.
class WatchedEffect : public testing::Test {
protected:
    explicit WatchedEffect(fakeaax::EffectHostSetup setup = {})
        : host(fakeaax::makeInstance<WatchedMivoPlugInAAX>(), std::move(setup)),
          plugIn(static_cast<WatchedMivoPlugInAAX&>(host.effect()))
    {
        // The client's own thread takes queued hits away; stopped, the queue stays to be read.
        plugIn.dsp().GetUsageClient()->timer().stop();
    }

    std::vector<UsageEventRecord> queuedHits()
    {
        GAPlugInStuff4BK& client = *plugIn.dsp().GetUsageClient();
        const boost::lock_guard<boost::mutex> lock(client.queueLock());
        return client.queuedHits();
    }

    fakeaax::HostedEffect host;
    WatchedMivoPlugInAAX& plugIn;
};

class InitialisedEffect : public WatchedEffect {
protected:
    InitialisedEffect() { EXPECT_EQ(host.initialize(), mivoaax::kSuccess); }
};

TEST_F(InitialisedEffect, AStatusValueReachesTheDSPObjectAndTheSinkNeverTheHost)
{
    plugIn.sink().parameterChanges.clear();
    EXPECT_EQ(host.effect().SetParameterNormalizedValue(kAnalysisStatusId, 0.5), mivoaax::kSuccess);
    EXPECT_THAT(plugIn.sink().parameterChanges, Contains(Pair(17, 0.5f)));
    // A status value is no setting of the preset: the preset stays unmodified.
    EXPECT_EQ(plugIn.dsp().GetParameter(23), 0.0f);
    EXPECT_EQ(host.log().count("PostSetValueRequest"), 0);
}

TEST_F(InitialisedEffect, AHostParameterChangesTheDSPObjectOnlyWithTheHostsAnswer)
{
    const float before = plugIn.dsp().GetParameter(1);
    EXPECT_EQ(host.effect().SetParameterNormalizedValue("par1", 0.75), mivoaax::kSuccess);
    EXPECT_EQ(plugIn.dsp().GetParameter(1), before);
    ASSERT_EQ(host.pendingRequests().size(), 1u);
    EXPECT_EQ(host.pendingRequests()[0].id, "par1");

    EXPECT_EQ(host.pump(), 1);
    EXPECT_EQ(plugIn.dsp().GetParameter(1), 0.75f);
    EXPECT_EQ(host.value("par1"), 0.75);
}

TEST_F(InitialisedEffect, SelectProgramPushesTheEightValuesToTheHost)
{
    plugIn.SelectProgram(3);
    std::vector<std::string> ids;
    for (const fakeaax::SetValueRequest& request : host.requests()) {
        ids.push_back(request.id);
        const int index = std::stoi(request.id.substr(3));
        EXPECT_EQ(request.normalized, static_cast<double>(plugIn.dsp().GetParameter(index))) << request.id;
    }
    EXPECT_THAT(ids, ElementsAre("par1", "par2", "par3", "par4", "par5", "par6", "par7", "par8"));
    EXPECT_EQ(plugIn.dsp().GetParameter(22), 3.0f);
}

TEST_F(InitialisedEffect, TheStartupHitIsQueuedOnceAndTheClosedownEnabled)
{
    EXPECT_TRUE(plugIn.dsp().IsClosedownEnabled());
    const std::vector<UsageEventRecord> hits = queuedHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].eventCategory, "Startup");
    EXPECT_EQ(hits[0].flags, 63);
    EXPECT_THAT(hits[0].eventAction, HasSubstr("Plug-in Format: AAX 64b | "));
    EXPECT_THAT(hits[0].eventAction, HasSubstr(" | Channels Number: 2 | Sample Rate: 44100 | Buffer Size: 256 | "
                                               "Instance Number: " +
                                               std::to_string(CSRVMivoPlugInDSP::GetInstanceCount())));

    // A host that initialises the instance again gets no second report.
    EXPECT_EQ(host.initialize(), mivoaax::kSuccess);
    EXPECT_EQ(queuedHits().size(), 1u);
}

struct FormatCase : mivotest::NamedCase {
    fakeaax::EffectHostSetup setup;
    double sampleRateHz;
    int channels;
};

class ProductHostFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ProductHostFormat, SetsTheRateAndChannelsOfTheDSPObject)
{
    fakeaax::HostedEffect host(fakeaax::makeInstance<CSRVMivoPlugInAAX>(), GetParam().setup);
    auto& plugIn = static_cast<CSRVMivoPlugInAAX&>(host.effect());
    ASSERT_EQ(host.initialize(), mivoaax::kSuccess);
    EXPECT_EQ(plugIn.GetMivoDSPObject()->GetCurrentDSP()->GetSampleRate(), GetParam().sampleRateHz);
    EXPECT_EQ(plugIn.GetMivoDSPObject()->GetNumInputs(), GetParam().channels);
    EXPECT_EQ(host.value(kInputChannelsId), GetParam().channels);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ProductHostFormat,
    testing::Values(FormatCase{{"NoController"}, hostWith(false, 96000.0, mivoaax::AAX_eStemFormat_5_1), 48000.0, 1},
                    FormatCase{{"Surround96000"}, hostWith(true, 96000.0, mivoaax::AAX_eStemFormat_5_1), 96000.0, 6}),
    mivotest::CaseName());

} // namespace
