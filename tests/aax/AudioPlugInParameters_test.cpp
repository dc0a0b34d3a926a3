// The AAX effect's parameters as a host drives them: which values are host parameters, how values
// travel between the host, the DSP object and the editor, the host's format, the track name and
// the identifier converter.
#include "CSRVAAXParamsIDsConverter.h"
#include "HostedEffect.h"
#include "NamedCase.h"
#include "ProductHostParameters.h"
#include "TestPlugInAAX.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using aaxtest::TestPlugInAAX;
using testing::ElementsAre;
using testing::Pair;

// The test effect as a host made and initialised it.
class AudioPlugInHost : public testing::Test {
protected:
    // The setup defaults to an empty one, so plain TEST_F cases get the default fake host.
    // Initialisation uses EXPECT, so a failure is reported and the test still runs. plugIn must be
    // declared after host because it is bound to the object host.effect() returns, which
    // makeInstance created as a TestPlugInAAX.
    explicit AudioPlugInHost(fakeaax::EffectHostSetup setup = {})
        : host(fakeaax::makeInstance<TestPlugInAAX>(), std::move(setup)),
          plugIn(static_cast<TestPlugInAAX&>(host.effect()))
    {
        EXPECT_EQ(host.initialize(), mivoaax::kSuccess);
    }

    mivoaax::IEffectParameters& effect() { return host.effect(); }
    aaxtest::StatusPlugInDSP& dsp() { return plugIn.dsp(); }
    // Collects the identifiers of host.requests() in their recorded order. The tests below read it
    // both before and after pumping.
    std::vector<std::string> requestedIds() const
    {
        std::vector<std::string> ids;
        for (const fakeaax::SetValueRequest& request : host.requests()) {
            ids.push_back(request.id);
        }
        return ids;
    }

    fakeaax::HostedEffect host;
    TestPlugInAAX& plugIn;
};

// ---- Which values are host parameters ----

TEST_F(AudioPlugInHost, OffersTheMasterBypassAndOneParameterPerParameterOfTheDSPObject)
{
    // The master bypass comes first, followed by par1 to par8 only; the status identifiers par10
    // to par23 do not appear.
    EXPECT_THAT(host.parameterIds(),
                ElementsAre("MasterBypassID", "par1", "par2", "par3", "par4", "par5", "par6", "par7", "par8"));
    EXPECT_EQ(host.masterBypassId(), "MasterBypassID");
}

TEST_F(AudioPlugInHost, MasterBypassIsABooleanReadAsBypassAndOn)
{
    // Each output starts at a known value, so a getter that fails leaves something definite
    // behind. Only the first call's result is asserted.
    mivoaax::ParameterValueKind kind{};
    mivoaax::ParameterType type{};
    std::int32_t steps = 0;
    bool automatable = false;
    ASSERT_EQ(effect().GetParameterValueKind("MasterBypassID", &kind), mivoaax::kSuccess);
    effect().GetParameterType("MasterBypassID", &type);
    effect().GetParameterNumberOfSteps("MasterBypassID", &steps);
    effect().GetParameterIsAutomatable("MasterBypassID", &automatable);
    EXPECT_EQ(kind, mivoaax::ParameterValueKind::Boolean);
    EXPECT_EQ(type, mivoaax::ParameterType::Discrete);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(automatable);
    EXPECT_EQ(host.parameterName("MasterBypassID"), "Master Bypass");
    // The bypass defaults to 0, and 0 reads as "bypass" while 1 reads as "on".
    EXPECT_EQ(host.value("MasterBypassID"), 0.0);
    EXPECT_EQ(host.valueText("MasterBypassID", 0.0), "bypass");
    EXPECT_EQ(host.valueText("MasterBypassID", 1.0), "on");
}

class HostParameter : public AudioPlugInHost, public testing::WithParamInterface<aaxtest::HostParameterCase> {};

TEST_P(HostParameter, CarriesTheNameAndNormalisedDefaultOfItsDescriptor)
{
    aaxtest::expectHostParameter(host, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Parameters, HostParameter, testing::ValuesIn(aaxtest::kProductHostParameters),
                         mivotest::CaseName());

// Status values have identifiers but are no host parameters; their value is the DSP object's.
TEST_F(AudioPlugInHost, StatusValuesAreNoHostParameters)
{
    // Each status index is written straight into the DSP object's status array and read back
    // through the host. The matching 0.25 shows the host reads the DSP object's value, even though
    // GetParameterIndex refuses the identifier.
    for (int index = 10; index <= 23; ++index) {
        const std::string id = "par" + std::to_string(index);
        std::int32_t position = 0;
        EXPECT_EQ(effect().GetParameterIndex(id.c_str(), &position), mivoaax::kErrorUnknownParameter) << id;
        dsp().status[index] = 0.25f;
        EXPECT_EQ(host.value(id), 0.25) << id;
    }
    // par30 lies past the converter's 24 identifiers, and its value reads as 0.
    EXPECT_EQ(host.value("par30"), 0.0);
}

// ---- How values travel ----

TEST_F(AudioPlugInHost, AStatusValueReachesTheDSPObjectAndTheEditorNeverTheHost)
{
    // A status value goes straight to the DSP object and the editor sink. No PostSetValueRequest
    // is posted, and the host reads back the new value at once.
    EXPECT_EQ(effect().SetParameterNormalizedValue("par15", 0.75), mivoaax::kSuccess);
    EXPECT_THAT(dsp().setCalls, ElementsAre(Pair(15, 0.75f)));
    EXPECT_THAT(plugIn.sink().parameterChanges, ElementsAre(Pair(15, 0.75f)));
    EXPECT_EQ(host.log().count("PostSetValueRequest"), 0);
    EXPECT_EQ(host.value("par15"), 0.75);
}

TEST_F(AudioPlugInHost, AHostParameterChangesTheDSPObjectOnlyWithTheHostsAnswer)
{
    // A host parameter only posts a request: the DSP object keeps its default 0.4 until pump()
    // delivers the host's answer, and only then becomes 0.6.
    EXPECT_EQ(effect().SetParameterNormalizedValue("par1", 0.6), mivoaax::kSuccess);
    EXPECT_TRUE(dsp().setCalls.empty());
    EXPECT_FLOAT_EQ(dsp().GetParameter(1), 0.4f);
    EXPECT_DOUBLE_EQ(*host.value("par1"), 0.4f);
    ASSERT_EQ(host.pendingRequests().size(), 1u);
    EXPECT_EQ(host.pendingRequests()[0].id, "par1");

    EXPECT_EQ(host.pump(), 1);
    EXPECT_THAT(dsp().setCalls, ElementsAre(Pair(1, 0.6f)));
    EXPECT_FLOAT_EQ(dsp().GetParameter(1), 0.6f);
    EXPECT_DOUBLE_EQ(*host.value("par1"), 0.6);
    // The editor hears of host parameters from the host, not from here.
    EXPECT_TRUE(plugIn.sink().parameterChanges.empty());
}

// A change that makes the DSP object list further changes, which list changes in turn: the nested
// pushes refill the change list, yet every entry of the first list is pushed.
TEST_F(AudioPlugInHost, EveryListedChangeIsPushedThoughNestedPushesRefillTheList)
{
    // 21 lists 22 and par2, and 22 lists 23. The status values reach the DSP object and the editor
    // in the order 21, 22, 23. par2, being a host parameter, becomes a single host request of 0.9
    // rather than a direct set.
    dsp().consequences[21] = {{22, 0.5f}, {2, 0.9f}};
    dsp().consequences[22] = {{23, 0.25f}};
    EXPECT_EQ(effect().SetParameterNormalizedValue("par21", 1.0), mivoaax::kSuccess);
    EXPECT_THAT(dsp().setCalls, ElementsAre(Pair(21, 1.0f), Pair(22, 0.5f), Pair(23, 0.25f)));
    EXPECT_THAT(plugIn.sink().parameterChanges, ElementsAre(Pair(21, 1.0f), Pair(22, 0.5f), Pair(23, 0.25f)));
    ASSERT_EQ(host.requests().size(), 1u);
    EXPECT_EQ(host.requests()[0].id, "par2");
    EXPECT_FLOAT_EQ(static_cast<float>(host.requests()[0].normalized), 0.9f);
}

// The host's answer to a parameter that lists a status value: the status value follows.
TEST_F(AudioPlugInHost, TheHostsAnswerPushesWhatTheDSPObjectLists)
{
    // After the pump, the answer for par3 sets the DSP object, and the listed status value 16
    // follows it. Only 16 reaches the editor, because the editor hears of par3 from the host.
    dsp().consequences[3] = {{16, 1.0f}};
    effect().SetParameterNormalizedValue("par3", 0.5);
    host.pump();
    EXPECT_THAT(dsp().setCalls, ElementsAre(Pair(3, 0.5f), Pair(16, 1.0f)));
    EXPECT_THAT(plugIn.sink().parameterChanges, ElementsAre(Pair(16, 1.0f)));
}

// dspCalls are the DSP object's set calls once the host has answered, so for host parameters they
// appear only after the pump.
struct OutsideValueCase : mivotest::NamedCase {
    std::string id;
    double given;
    mivoaax::Result result;
    std::vector<std::pair<int, float>> dspCalls; // after the host has answered
};

class ValueFromOutside : public AudioPlugInHost, public testing::WithParamInterface<OutsideValueCase> {};

// Values are clamped to 0 to 1 and a NaN never arrives, whichever way they come.
TEST_P(ValueFromOutside, IsClampedOrRefused)
{
    const OutsideValueCase& c = GetParam();
    // Pumping lets clamped host-parameter values reach the DSP object before they are compared.
    // The Update path is then checked only for agreeing on when the result is kErrorInvalidValue.
    EXPECT_EQ(effect().SetParameterNormalizedValue(c.id.c_str(), c.given), c.result);
    host.pump();
    EXPECT_EQ(dsp().setCalls, c.dspCalls);
    dsp().setCalls.clear();
    EXPECT_EQ(effect().UpdateParameterNormalizedValue(c.id.c_str(), c.given, mivoaax::ParameterUpdateSource::Automation) ==
                  mivoaax::kErrorInvalidValue,
              c.result == mivoaax::kErrorInvalidValue);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Out-of-range values are clamped: a status value of 1.5 arrives as 1 and -2 as 0, while a
// parameter's 7 arrives as 1 after the pump. A NaN is refused with no call, and an identifier
// outside the converter is refused as unknown.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueFromOutside,
    testing::Values(OutsideValueCase{{"StatusAboveOne"}, "par15", 1.5, mivoaax::kSuccess, {{15, 1.0f}}},
                    OutsideValueCase{{"StatusBelowZero"}, "par15", -2.0, mivoaax::kSuccess, {{15, 0.0f}}},
                    OutsideValueCase{{"StatusNaN"}, "par15", kNaN, mivoaax::kErrorInvalidValue, {}},
                    OutsideValueCase{{"ParameterAboveOne"}, "par1", 7.0, mivoaax::kSuccess, {{1, 1.0f}}},
                    OutsideValueCase{{"ParameterNaN"}, "par1", kNaN, mivoaax::kErrorInvalidValue, {}},
                    OutsideValueCase{{"UnknownIdentifier"}, "volume", 0.5, mivoaax::kErrorUnknownParameter, {}}),
    mivotest::CaseName());

// Selecting factory preset 3 sets the current name and requests all eight parameters with the DSP
// object's values. After the pump, the host holds those same values.
TEST_F(AudioPlugInHost, SelectProgramPushesTheEightValuesToTheHost)
{
    plugIn.SelectProgram(3);
    EXPECT_EQ(dsp().GetCurrentPresetName(), dsp().GetFactoryPresetNames().at(3));
    EXPECT_THAT(requestedIds(), ElementsAre("par1", "par2", "par3", "par4", "par5", "par6", "par7", "par8"));
    for (int index = 1; index <= 8; ++index) {
        // The request carries a double while the DSP object holds a float, so the comparison is
        // made as floats.
        EXPECT_FLOAT_EQ(static_cast<float>(host.requests()[static_cast<std::size_t>(index - 1)].normalized),
                        dsp().GetParameter(index));
    }
    host.pump();
    for (int index = 1; index <= 8; ++index) {
        EXPECT_DOUBLE_EQ(*host.value("par" + std::to_string(index)), dsp().GetParameter(index));
    }
}

// kind and indices are fed to the DSP object's extraKind and extraIndices. requested lists the
// host requests expected, and statusSet lists the indices set directly.
struct EditorReplyCase : mivotest::NamedCase {
    int kind;
    std::vector<int> indices;
    std::vector<std::string> requested;
    std::vector<int> statusSet; // status values handed to the DSP object
};

class EditorReply : public AudioPlugInHost, public testing::WithParamInterface<EditorReplyCase> {};

TEST_P(EditorReply, PushesWhatTheDSPObjectAsksFor)
{
    const EditorReplyCase& c = GetParam();
    dsp().extraKind = c.kind;
    dsp().extraIndices = c.indices;
    plugIn.OnEditorReply();
    EXPECT_EQ(requestedIds(), c.requested);
    std::vector<int> set;
    for (const auto& [index, value] : dsp().setCalls) {
        set.push_back(index);
    }
    EXPECT_EQ(set, c.statusSet);
}

const std::vector<std::string> kEveryParameter = {"par1", "par2", "par3", "par4", "par5", "par6", "par7", "par8"};

// Kind 1 sets the status value 15 directly and requests par2. Kind 2 requests every parameter
// whatever the indices are. Kind 3 requests only par3, since 0, 25 and -1 have no identifier.
// Kinds 0 and 4 push nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorReply,
    testing::Values(EditorReplyCase{{"NothingAsked"}, 0, {2, 15}, {}, {}},
                    EditorReplyCase{{"Listed"}, 1, {15, 2}, {"par2"}, {15}},
                    EditorReplyCase{{"EveryParameter"}, 2, {15}, kEveryParameter, {}},
                    EditorReplyCase{{"ListedWithoutIdentifiersSkipped"}, 3, {0, 3, 25, -1}, {"par3"}, {}},
                    EditorReplyCase{{"UnknownKind"}, 4, {2}, {}, {}}),
    mivotest::CaseName());

// A state read by the DSP object ends with "UpdateParameterValues": every value goes to the host and
// the editor.
TEST_F(AudioPlugInHost, UpdateParameterValuesPushesEveryValueToTheHostAndTheEditor)
{
    // Any text other than "UpdateParameterValues" must post no request.
    plugIn.OnPlugInText("something else");
    EXPECT_TRUE(host.requests().empty());
    plugIn.OnPlugInText("UpdateParameterValues");
    EXPECT_EQ(requestedIds(), kEveryParameter);
    ASSERT_EQ(plugIn.sink().parameterChanges.size(), 8u);
    // Only the first and last of the eight editor changes are checked against the DSP object. The
    // empty setCalls shows the values were read from the DSP object, not written back to it.
    EXPECT_THAT(plugIn.sink().parameterChanges[0], Pair(1, dsp().GetParameter(1)));
    EXPECT_THAT(plugIn.sink().parameterChanges[7], Pair(8, dsp().GetParameter(8)));
    EXPECT_TRUE(dsp().setCalls.empty());
}

TEST_F(AudioPlugInHost, TouchAndReleaseOfAParameterReachTheHost)
{
    // Touch and release are forwarded for a host parameter, but a status identifier is refused as
    // unknown.
    EXPECT_EQ(effect().TouchParameter("par4"), mivoaax::kSuccess);
    EXPECT_EQ(effect().ReleaseParameter("par4"), mivoaax::kSuccess);
    EXPECT_EQ(host.log().count("PostTouchRequest"), 1);
    EXPECT_EQ(host.log().count("PostReleaseRequest"), 1);
    EXPECT_EQ(effect().TouchParameter("par15"), mivoaax::kErrorUnknownParameter);
}

TEST_F(AudioPlugInHost, ValueTextsAreTheNumbersOfTheNormalisedValue)
{
    // The text is the normalised value with two decimals, so 0.4 gives "0.40". Parsing accepts a
    // plain number and refuses one with a unit after it.
    EXPECT_EQ(host.valueText("par1", 0.4), "0.40");
    double normalized = -1.0;
    EXPECT_EQ(effect().GetParameterValueFromString("par1", &normalized, "0.25"), mivoaax::kSuccess);
    EXPECT_EQ(normalized, 0.25);
    EXPECT_EQ(effect().GetParameterValueFromString("par1", &normalized, "-24 LUFS"), mivoaax::kErrorValueText);
}

TEST_F(AudioPlugInHost, TheEditorGoesToTheSink)
{
    // Any non-null address serves as the marker that the sink should end up holding; only the
    // address is compared.
    auto* editor = reinterpret_cast<CSRVGuiEditor*>(&host);
    plugIn.SetEditor(editor);
    EXPECT_EQ(plugIn.sink().editor, editor);
    plugIn.SetEditor(nullptr);
    EXPECT_EQ(plugIn.sink().editor, nullptr);
}

// ---- The host's format ----

struct FormatCase : mivotest::NamedCase {
    fakeaax::EffectHostSetup setup;
    double sampleRateHz;
    int channels;
};

// Builds a fake host with or without a controller, with the rate and input stem format it reports,
// and with the controller calls it refuses.
fakeaax::EffectHostSetup hostWith(bool controller, double rateHz, mivoaax::StemFormat format,
                                  std::vector<fakeaax::Refusal> refusals = {})
{
    fakeaax::EffectHostSetup setup;
    setup.controller = controller;
    setup.sampleRateHz = rateHz;
    setup.inputStemFormat = format;
    setup.script.refusals = std::move(refusals);
    return setup;
}

class HostFormat : public testing::TestWithParam<FormatCase> {};

// Without a controller, the expected format is 48000 Hz and one channel. If the rate is refused,
// 48000 Hz is used, and if the stem format is refused, one channel is used; otherwise the host's
// values apply.
TEST_P(HostFormat, SetsTheDSPObjectsRateAndChannelsOnce)
{
    const FormatCase& c = GetParam();
    fakeaax::HostedEffect host(fakeaax::makeInstance<TestPlugInAAX>(), c.setup);
    auto& plugIn = static_cast<TestPlugInAAX&>(host.effect());
    ASSERT_EQ(host.initialize(), mivoaax::kSuccess);
    EXPECT_EQ(plugIn.dsp().GetCurrentDSP()->GetSampleRate(), c.sampleRateHz);
    EXPECT_EQ(plugIn.dsp().GetNumInputs(), c.channels);
    EXPECT_EQ(plugIn.dsp().GetNumOutputs(), c.channels);
    EXPECT_TRUE(plugIn.AreChannelsSet());

    // The channel layout is decided once per instance.
    plugIn.SetChannelsOnce(c.channels == 2 ? 6 : 2, c.channels == 2 ? 6 : 2);
    EXPECT_EQ(plugIn.dsp().GetNumInputs(), c.channels);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostFormat,
    testing::Values(FormatCase{{"Stereo44100"}, hostWith(true, 44100.0, mivoaax::AAX_eStemFormat_Stereo), 44100.0, 2},
                    FormatCase{{"Surround96000"}, hostWith(true, 96000.0, mivoaax::AAX_eStemFormat_5_1), 96000.0, 6},
                    FormatCase{{"Mono48000"}, hostWith(true, 48000.0, mivoaax::AAX_eStemFormat_Mono), 48000.0, 1},
                    FormatCase{{"NoController"}, hostWith(false, 96000.0, mivoaax::AAX_eStemFormat_5_1), 48000.0, 1},
                    FormatCase{{"ControllerRefusesBoth"},
                               hostWith(true, 96000.0, mivoaax::AAX_eStemFormat_5_1,
                                        {{"controller.GetSampleRate", 1, -7}, {"controller.GetInputStemFormat", 1, -7}}),
                               48000.0, 1},
                    FormatCase{{"ControllerRefusesTheRate"},
                               hostWith(true, 96000.0, mivoaax::AAX_eStemFormat_Stereo, {{"controller.GetSampleRate", 1, -7}}),
                               48000.0, 2}),
    mivotest::CaseName());

TEST_F(AudioPlugInHost, BlockSizeIsSetOnce)
{
    // The first size wins: 512 followed by 64 leaves 512.
    plugIn.SetBlockSizeOnce(512);
    plugIn.SetBlockSizeOnce(64);
    EXPECT_EQ(dsp().GetCurrentDSP()->GetBlockSize(), 512);
}

// The start-up report's record: the current algorithm object's rate and block size, the inputs.
TEST_F(AudioPlugInHost, StartupRecordDescribesTheInstance)
{
    // The block size is changed first so the record visibly reads it from the current algorithm
    // object. The 44100 Hz and two channels come from the fixture's default host setup.
    dsp().GetCurrentDSP()->SetBlockSize(1024);
    const PlugInInfoRecord record = plugIn.startupRecord(3);
    EXPECT_EQ(record.sampleRateHz, 44100);
    EXPECT_EQ(record.bufferSizeFrames, 1024);
    EXPECT_EQ(record.channelCount, 2);
    EXPECT_EQ(record.instanceNumber, 3);
}

TEST_F(AudioPlugInHost, FrameworkEffectInitAsksTheDSPObjectAndSucceeds)
{
    // The DSP object's reservedQuery3 must be called exactly once.
    EXPECT_EQ(plugIn.frameworkEffectInit(), mivoaax::kSuccess);
    EXPECT_EQ(dsp().reservedQuery3Calls, 1);
}

// ---- The track name ----

struct TrackNameCase : mivotest::NamedCase {
    std::string bytes; // as the host sends them, terminator included when there is one
    std::string kept;  // what the first block holds
};

class TrackName : public AudioPlugInHost, public testing::WithParamInterface<TrackNameCase> {};

TEST_P(TrackName, GoesToTheDSPObjectInAZeroedTimeRecord)
{
    const TrackNameCase& c = GetParam();
    // A record full of old values: the new one must be zeroed, not merged.
    HostTimeInfo old;
    old.betweenBlocks = 7;
    old.flags = 0xF0;
    old.thirdBlock[15] = 9;
    dsp().SetTimeInfo(old);

    EXPECT_EQ(effect().NotificationReceived(mivoaax::kNotificationTrackName, c.bytes.data(),
                                            static_cast<std::uint32_t>(c.bytes.size())),
              mivoaax::kSuccess);
    const HostTimeInfo& info = dsp().GetTimeInfo();
    HostTimeInfo expected;
    // For "Empty", nothing is copied. The cases show a 128-byte first block: a 128-byte name fills
    // it exactly, a 200-byte name keeps its first 128 bytes, and bytes after an embedded
    // terminator are dropped.
    std::memcpy(expected.firstBlock.data(), c.kept.data(), c.kept.size());
    expected.flags = 1;
    EXPECT_EQ(info, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TrackName,
    testing::Values(TrackNameCase{{"Plain"}, "Dialog 1", "Dialog 1"},
                    TrackNameCase{{"WithTerminator"}, std::string("Vox\0junk", 8), "Vox"},
                    TrackNameCase{{"Empty"}, "", ""},
                    TrackNameCase{{"ExactlyTheBlock"}, std::string(128, 'a'), std::string(128, 'a')},
                    TrackNameCase{{"LongerThanTheBlock"}, std::string(200, 'b'), std::string(128, 'b')}),
    mivotest::CaseName());

TEST_F(AudioPlugInHost, OtherNotificationsLeaveTheTimeRecord)
{
    // An unrelated notification still succeeds but leaves the record equal to a default one.
    EXPECT_EQ(effect().NotificationReceived(mivoaax::fourCharCode("ABCD"), "x", 1), mivoaax::kSuccess);
    EXPECT_EQ(dsp().GetTimeInfo(), HostTimeInfo{});
}

// ---- The identifier converter ----

struct IndexCase : mivotest::NamedCase {
    std::int32_t index;
    std::string id;
};

class ConverterIndex : public testing::TestWithParam<IndexCase> {};

TEST_P(ConverterIndex, NamesIndicesOneToTwentyFour)
{
    // With 24 identifiers, indices 0, 25 and -1 give "", while 9 gives "par9".
    CSRVAAXParamsIDsConverter converter(24);
    EXPECT_STREQ(converter.IndexToID(GetParam().index), GetParam().id.c_str());
}

INSTANTIATE_TEST_SUITE_P(Indices, ConverterIndex,
                         testing::Values(IndexCase{{"Zero"}, 0, ""}, IndexCase{{"First"}, 1, "par1"},
                                         IndexCase{{"Nine"}, 9, "par9"}, IndexCase{{"Last"}, 24, "par24"},
                                         IndexCase{{"PastTheLast"}, 25, ""}, IndexCase{{"Negative"}, -1, ""}),
                         mivotest::CaseName());

struct IdCase : mivotest::NamedCase {
    const char* id;
    std::int32_t index;
};

class ConverterId : public testing::TestWithParam<IdCase> {};

TEST_P(ConverterId, FindsExactIdentifiersOnly)
{
    // Only exact identifiers match. A null or empty identifier gives 0, while "par25", "par01",
    // "Par1" and the bypass identifier give -1.
    CSRVAAXParamsIDsConverter converter(24);
    EXPECT_EQ(converter.IDToIndex(GetParam().id), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Identifiers, ConverterId,
                         testing::Values(IdCase{{"Last"}, "par24", 24}, IdCase{{"First"}, "par1", 1},
                                         IdCase{{"PastTheLast"}, "par25", -1}, IdCase{{"Empty"}, "", 0},
                                         IdCase{{"Null"}, nullptr, 0}, IdCase{{"LeadingZero"}, "par01", -1},
                                         IdCase{{"OtherCase"}, "Par1", -1}, IdCase{{"Bypass"}, "MasterBypassID", -1}),
                         mivotest::CaseName());

} // namespace
