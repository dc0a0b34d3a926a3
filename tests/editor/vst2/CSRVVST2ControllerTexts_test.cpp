// The VST 2.4 editor controller's text messages between a framework editor and the product's DSP
// object: the order in which the controller recognises the texts, what reaches the DSP object's
// handler, and the replies, which the editor has as soon as the request returns.
#include "ControllerTestSupport.h"

#include "EditorMessageKeys.h"
#include "ProductParameters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using controllertest::ControllerEffect;
using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

// The product's factory presets, in the plug-in's order.
const std::vector<std::string> kFactoryNames = {"Default",  "ATSC A/85",  "ARIB TR-B32", "EBU R128 Normal",
                                                "EBU R128 Short Form Cnt", "OP-59", "CD Master", "Film",
                                                "Mobile",   "iTunes"};

// A PresetListMessage written out by hand: the key, then each record with the product's info text.
std::string listReply(const std::string& key, const std::vector<std::string>& names)
{
    // Starts from the key alone and appends one record per name, so an empty list gives only the
    // key, which is the reply the empty-user-list test expects.
    std::string text = key;
    for (const std::string& name : names)
        text += "<CSRVPRESET><CSRVPRESETINFO>Mv6n</CSRVPRESETINFO>" + name;
    return text;
}

// Members are built in declaration order: the test host first, then the effect that reports to it,
// then the wrapper over that effect's AEffect. The wrapper's initialiser can read framework only
// because framework is declared before effect.
class ControllerFixture {
protected:
    ControllerFixture() : framework(new ControllerEffect(Vst2TestHost::callback())), effect(framework->getAeffect()) {}

    // Goes through the editor's controller, the path a framework editor takes, not through the DSP
    // object directly.
    void send(const std::string& text) { framework->Controller().sendTextMessage(text); }
    // Empties only the logs that cases compare against. The editor's receiver keeps whatever it
    // has already parsed.
    void clearLogs()
    {
        framework->Dsp().calls.clear();
        framework->Editor().texts.clear();
        framework->Editor().documents.clear();
    }
    // One counter per usage record, in record order; the dispatch test treats each position as the
    // parameter's number.
    std::vector<int> changeCounts() const
    {
        std::vector<int> counts;
        for (const SessionParamRecord& record : framework->Dsp().GetUsageParams())
            counts.push_back(record.changeCount);
        return counts;
    }
    std::string currentPresetName() const
    {
        const CSRVAudioPreset* preset = framework->Dsp().GetCurrentDSP()->GetCurrentPreset();
        return preset != nullptr ? preset->name : "<none>";
    }

    // Has to exist before the effect is made, since the effect's callback reports to it.
    Vst2TestHost host;
    ControllerEffect* framework;
    Vst2Effect effect;
};

// ---- The dispatcher, row by row ----

struct DispatchCase {
    // Also becomes the test's name suffix, so each case needs a unique name that is a valid
    // identifier.
    const char* name;
    std::string text;
    std::vector<std::string> calls;   // what the controller asked of the DSP object and the effect
    std::vector<std::string> replies; // what reached the editor's onPlugInText, in order
    // Defaults to 3, the selection the dispatch fixture leaves, so most cases only state it when a
    // selection moves.
    int selectedAfter = 3;            // the DSP object's selected preset number afterwards
    // Defaults to the fixture's two user presets, so only deletes and save-as cases override it.
    std::vector<std::string> userPresetsAfter = {"Mine", "OldCSRVGetSelectedPresetNumber"};
    // Holds positions in changeCounts(), not parameter ids; {3} means the fourth record's counter
    // rose.
    std::vector<int> countedParameters = {}; // parameters whose usage change counter went up
    std::vector<std::string> documentActions = {}; // state documents that reached the editor
};

// Lets gtest print a failing case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const DispatchCase& c) { return out << c.name; }

// Starts from two user presets (numbers 10 and 11) with "EBU R128 Normal" (3) selected.
class ControllerDispatch : public ControllerFixture, public testing::TestWithParam<DispatchCase> {
protected:
    // With ten factory presets numbered 0 to 9, the two saves become user presets 10 and 11. The
    // logs are cleared last, so the setup's "save-as", "rebuild" and "select 3" calls stay out of
    // every case.
    ControllerDispatch()
    {
        for (const char* name : {"Mine", "OldCSRVGetSelectedPresetNumber"})
            framework->Dsp().SaveUserPreset(name, false);
        framework->Dsp().RebuildPresetLists();
        framework->SelectProgram(3);
        clearLogs();
    }
};

// Each case is checked on six outcomes: the calls made, the replies, the selection, the user
// preset names, the counters that moved, and the documents sent.
TEST_P(ControllerDispatch, ActsOnTheFirstKeyInTheControllersOrder)
{
    const DispatchCase& c = GetParam();
    // Taken before sending, so only counters moved by this one text show up as counted.
    const std::vector<int> countsBefore = changeCounts();

    send(c.text);

    EXPECT_EQ(framework->Dsp().calls, c.calls);
    EXPECT_EQ(framework->Editor().texts, c.replies);
    EXPECT_EQ(framework->Dsp().GetSelectedPresetNumber(), c.selectedAfter);
    EXPECT_EQ(framework->Dsp().GetUserPresetNames(), c.userPresetsAfter);
    std::vector<int> counted;
    const std::vector<int> countsAfter = changeCounts();
    // Compares position by position against the earlier snapshot, which assumes sending a text
    // never changes how many usage records there are.
    for (std::size_t parameter = 0; parameter < countsAfter.size(); ++parameter)
        if (countsAfter[parameter] != countsBefore[parameter])
            counted.push_back(static_cast<int>(parameter));
    EXPECT_EQ(counted, c.countedParameters);
    std::vector<std::string> actions;
    for (const PluginStateDocument& document : framework->Editor().documents)
        actions.push_back(document.get<std::string>("PluginState.PluginInfo.Action", "<none>"));
    EXPECT_EQ(actions, c.documentActions);
}

// Both user presets in save order, the reply every unchanged user-list request should produce.
const std::string kUserList = listReply("CSRVSetUserPresetsMessage", {"Mine", "OldCSRVGetSelectedPresetNumber"});

// Deleted names that contain another key also trigger that key. For example,
// "GoneCSRVSetSelectedPresetNumber5" also selects 5. Numbers are read after the key and optional
// white space. A missing number or one without digits selects 0. Selecting 12 (past user preset
// 11), a negative number or a value beyond 32 bits changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, ControllerDispatch,
    testing::Values(
        DispatchCase{"FactoryListRequest", "CSRVGetFactoryPresetsMessage", {},
                     {listReply("CSRVSetFactoryPresetsMessage", kFactoryNames)}},
        // Only the whole text is a list request; anything else goes on to the DSP object.
        DispatchCase{"FactoryListRequestFollowedByMore", "CSRVGetFactoryPresetsMessagex",
                     {"handle CSRVGetFactoryPresetsMessagex"}, {""}},
        DispatchCase{"UserListRequest", "CSRVGetUserPresetsMessage", {}, {kUserList}},
        DispatchCase{"UserListRequestAfterABlank", " CSRVGetUserPresetsMessage",
                     {"handle  CSRVGetUserPresetsMessage"}, {""}},
        // Save-as adds the preset and loads it: the new one (number 12) is selected.
        DispatchCase{"SaveAs", "CSRVSetPresetAsSaveAsNew", {"save-as New", "rebuild"}, {}, 12,
                     {"Mine", "OldCSRVGetSelectedPresetNumber", "New"}},
        DispatchCase{"Save", "CSRVSetPresetSaveMine", {"save Mine", "rebuild"}, {}},
        // A delete goes on through the later tests: here to the DSP object's handler.
        DispatchCase{"Delete", "CSRVSetPresetDeleteMine", {"delete Mine", "rebuild", "handle CSRVSetPresetDeleteMine"},
                     {""}, 3, {"OldCSRVGetSelectedPresetNumber"}},
        DispatchCase{"DeleteOfANameHoldingTheSelectedNumberRequest", "CSRVSetPresetDeleteOldCSRVGetSelectedPresetNumber",
                     {"delete OldCSRVGetSelectedPresetNumber", "rebuild"}, {"CSRVSetSelectedPresetNumber3"}, 3, {"Mine"}},
        DispatchCase{"DeleteOfANameHoldingASelection", "CSRVSetPresetDeleteGoneCSRVSetSelectedPresetNumber5",
                     {"delete GoneCSRVSetSelectedPresetNumber5", "rebuild", "select 5"}, {}, 5},
        DispatchCase{"Select", "CSRVSetSelectedPresetNumber5", {"select 5"}, {}, 5},
        DispatchCase{"SelectAfterWhiteSpace", "CSRVSetSelectedPresetNumber \t7", {"select 7"}, {}, 7},
        DispatchCase{"SelectAUserPreset", "CSRVSetSelectedPresetNumber11", {"select 11"}, {}, 11},
        DispatchCase{"SelectWithTheKeyInsideTheText", "xCSRVSetSelectedPresetNumber2", {"select 2"}, {}, 2},
        DispatchCase{"SelectWithoutANumberSelectsTheFirst", "CSRVSetSelectedPresetNumber", {"select 0"}, {}, 0},
        DispatchCase{"SelectWithoutDigitsSelectsTheFirst", "CSRVSetSelectedPresetNumberx1", {"select 0"}, {}, 0},
        DispatchCase{"SelectPastTheLastPresetChangesNothing", "CSRVSetSelectedPresetNumber12", {}, {}},
        DispatchCase{"SelectOfANegativeNumberChangesNothing", "CSRVSetSelectedPresetNumber-1", {}, {}},
        DispatchCase{"SelectBeyondInt32ChangesNothing", "CSRVSetSelectedPresetNumber4294967296", {}, {}},
        DispatchCase{"SelectedNumberRequest", "CSRVGetSelectedPresetNumber", {}, {"CSRVSetSelectedPresetNumber3"}},
        // "EBU R128 Normal" sets -23 LUFS.
        DispatchCase{"ParameterText", "CSRVGetParameterTextMessage0", {},
                     {"CSRVSetParameterTextMessageTarget: -23.0 LUFS"}},
        DispatchCase{"ParameterTextAfterWhiteSpace", "CSRVGetParameterTextMessage 4", {},
                     {"CSRVSetParameterTextMessageTP Limiter Threshold: -1.0 dBTP"}},
        DispatchCase{"ParameterTextWithTheKeyInsideTheText", "xCSRVGetParameterTextMessage0", {}, {}},
        DispatchCase{"ParameterTextPastTheLastParameter", "CSRVGetParameterTextMessage8", {}, {}},
        DispatchCase{"ParameterTextOfANegativeIndex", "CSRVGetParameterTextMessage-1", {}, {}},
        DispatchCase{"ParameterTextWithoutANumber", "CSRVGetParameterTextMessage", {}, {}},
        DispatchCase{"ParameterTextBeyondInt32", "CSRVGetParameterTextMessage99999999999", {}, {}},
        DispatchCase{"ParameterChangeCounted", "PaChMs3", {"handle PaChMs3"}, {""}, 3,
                     {"Mine", "OldCSRVGetSelectedPresetNumber"}, {3}},
        DispatchCase{"ParameterChangeOfNoParameter", "PaChMs9", {"handle PaChMs9"}, {""}},
        DispatchCase{"ParameterChangeWithoutANumber", "PaChMs", {"handle PaChMs"}, {""}},
        // The state document arrives through the sink before the empty reply.
        DispatchCase{"StateRequest", "GtPlginState2GUIClipboard", {"handle GtPlginState2GUIClipboard"}, {""}, 3,
                     {"Mine", "OldCSRVGetSelectedPresetNumber"}, {}, {"Clipboard"}},
        DispatchCase{"UnknownText", "Hello", {"handle Hello"}, {""}},
        DispatchCase{"EmptyText", "", {"handle "}, {""}}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

// ---- Replies as the editor reads them ----

class ControllerReplies : public ControllerFixture, public testing::Test {
protected:
    // This is the editor's own parser of the replies, which the tests read back after each
    // request.
    const EditorTextReceiver& receiver() { return framework->Editor().receiver; }
};

// Number 6 is "CD Master", the seventh name in kFactoryNames.
TEST_F(ControllerReplies, FactoryNamesArriveInReplyOrderBeforeTheRequestReturns)
{
    send("CSRVGetFactoryPresetsMessage");
    EXPECT_EQ(receiver().getFactoryPresetNames(), kFactoryNames);

    send("CSRVSetSelectedPresetNumber6");
    send("CSRVGetSelectedPresetNumber");
    EXPECT_EQ(receiver().getSelectedPresetNumber(), 6);
    EXPECT_EQ(currentPresetName(), "CD Master");
}

// After ten factory presets the first user preset gets number 10, even though "Default" is also a
// factory name. The factory list is requested before the user list here, as in each of these
// tests.
TEST_F(ControllerReplies, AUserPresetNamedLikeAFactoryPresetHasItsOwnNumber)
{
    send("CSRVSetPresetAsSaveAsDefault");
    send("CSRVGetFactoryPresetsMessage");
    send("CSRVGetUserPresetsMessage");
    EXPECT_EQ(receiver().getUserPresets(), (std::map<std::string, std::int32_t>{{"Default", 10}}));

    // The number is the plug-in's: it selects the user preset, not the factory one.
    send("CSRVSetSelectedPresetNumber10");
    send("CSRVGetSelectedPresetNumber");
    EXPECT_EQ(receiver().getSelectedPresetNumber(), 10);
    EXPECT_EQ(framework->Dsp().GetSelectedPresetNumber(), 10);
}

// "B" is saved first (10) and "A" second (11). A second save-as of "B" leaves the receiver's map
// at one entry per name, with B still 10.
TEST_F(ControllerReplies, ARepeatedUserNameKeepsItsFirstNumberAndTheOthersKeepThePluginsNumbers)
{
    for (const char* name : {"B", "A", "B"})
        send(std::string("CSRVSetPresetAsSaveAs") + name);
    send("CSRVGetFactoryPresetsMessage");
    send("CSRVGetUserPresetsMessage");
    EXPECT_EQ(receiver().getUserPresets(), (std::map<std::string, std::int32_t>{{"A", 11}, {"B", 10}}));

    // Selects by the number the editor parsed, checking that it matches the plug-in's own number
    // for "A".
    send("CSRVSetSelectedPresetNumber" + std::to_string(receiver().getUserPresets().at("A")));
    EXPECT_EQ(currentPresetName(), "A");
}

// Asserts the map has one entry first, so the later emptiness can only come from the reply that
// has no records.
TEST_F(ControllerReplies, AUserListWithoutRecordsEmptiesTheUserMap)
{
    send("CSRVSetPresetAsSaveAsMine");
    send("CSRVGetFactoryPresetsMessage");
    send("CSRVGetUserPresetsMessage");
    ASSERT_EQ(receiver().getUserPresets().size(), 1u);

    send("CSRVSetPresetDeleteMine");
    clearLogs();
    send("CSRVGetUserPresetsMessage");
    // The reply is the bare key, exactly what listReply gives for an empty list.
    EXPECT_EQ(framework->Editor().texts, std::vector<std::string>{"CSRVSetUserPresetsMessage"});
    EXPECT_TRUE(receiver().getUserPresets().empty());
}

// ---- Values and documents ----

TEST_F(ControllerReplies, ValuesGoThroughTheEffectAsTheUsersChanges)
{
    // Eight parameters numbered from 0, matching the dispatch cases where index 8 gets no reply.
    Sorvin::ISRVSDKController& controller = framework->Controller();
    EXPECT_EQ(controller.getParameterCount(), 8);
    EXPECT_EQ(controller.getFirstParameterIndex(), 0);

    // Drops host calls made during construction, so only automation from this one setParameter is
    // counted.
    host.clearCalls();
    controller.setParameter(ParamMaxBoost, 0.25);
    EXPECT_DOUBLE_EQ(controller.getParameter(ParamMaxBoost), 0.25);
    EXPECT_FLOAT_EQ(effect.get()->getParameter(effect.get(), ParamMaxBoost), 0.25f);
    // Exactly one automation call, carrying the parameter's index and the same 0.25.
    const std::vector<mivotest::HostCall> automated = host.calls(audioMasterAutomate);
    ASSERT_EQ(automated.size(), 1u);
    EXPECT_EQ(automated[0].index, ParamMaxBoost);
    EXPECT_FLOAT_EQ(automated[0].opt, 0.25f);
}

// The clipboard request delivers one state document through the sink. Handing that document back
// after a change restores the earlier target value.
TEST_F(ControllerReplies, ACopiedStateDocumentPastesTheValuesBack)
{
    Sorvin::ISRVSDKController& controller = framework->Controller();
    const double target = controller.getParameter(ParamTarget);
    send("GtPlginState2GUIClipboard");
    ASSERT_EQ(framework->Editor().documents.size(), 1u);
    PluginStateDocument copied = framework->Editor().documents[0];

    controller.setParameter(ParamTarget, 0.9);
    ASSERT_NE(controller.getParameter(ParamTarget), target);
    controller.exchangeStateDocument(copied);
    // Both sides are narrowed to float before comparing.
    EXPECT_FLOAT_EQ(static_cast<float>(controller.getParameter(ParamTarget)), static_cast<float>(target));
}

// An effect whose DSP object is not there (yet): nothing goes anywhere.
class EffectWithoutDSP : public CSRVAudioPlugInVST2 {
public:
    // Built like ControllerEffect but with no DSP object attached, so the controller has nothing
    // to forward to.
    explicit EffectWithoutDSP(audioMasterCallback audioMaster)
        : CSRVAudioPlugInVST2(audioMaster, 1, kProductParameterCount, 2, 2)
    {
        SetOwnEditor(std::make_unique<controllertest::RecordingEditor>(this));
    }
    controllertest::RecordingEditor& Editor() { return static_cast<controllertest::RecordingEditor&>(*GetOwnEditor()); }
};

// With no DSP object, each text gets no reply and reports no parameters.
TEST(ControllerWithoutDSP, CountsNothingAndAnswersNothing)
{
    Vst2TestHost host;
    auto* framework = new EffectWithoutDSP(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());
    Sorvin::ISRVSDKController& controller = *framework->Editor().getController();

    EXPECT_EQ(controller.getParameterCount(), 0);
    EXPECT_EQ(controller.getFirstParameterIndex(), 0);
    for (const char* text : {"CSRVGetFactoryPresetsMessage", "CSRVGetSelectedPresetNumber", "Hello"})
        controller.sendTextMessage(text);
    EXPECT_TRUE(framework->Editor().texts.empty());
    // Filled with 7.0 so that any write by getDataArray would show in the comparison below.
    std::vector<float> buffer(3, 7.0f);
    EXPECT_EQ(controller.getDataArray(0, buffer), 0);
    EXPECT_EQ(buffer, std::vector<float>(3, 7.0f));
    // Pass-through also returns 0 when there is no DSP object.
    EXPECT_EQ(controller.passThrough(1, 2, 3), 0);
}

} // namespace
