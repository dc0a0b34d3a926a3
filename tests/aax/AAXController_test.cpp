// The AAX controller's text dispatcher over the real product effect: the four preset messages each
// act on their own, then exactly one of the selected-number reply, the parameter text and the DSP
// object's handler.

#include "EditorAAXTestSupport.h"
#include "NamedCase.h"

#include "CSRVAAXController.h"
#include "CSRVAAXParamsIDsConverter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One text sent to the controller and what the editor, the DSP object and the host should show
// afterwards; the name inherited from NamedCase becomes the instantiated test's name through
// CaseName.
struct DispatchCase : mivotest::NamedCase {
    std::string text;
    // What each reply to the editor starts with, in order; "" stands for the empty reply.
    std::vector<std::string> replies;
    int selectedAfter;      // the DSP object's selected preset afterwards (-1: as before)
    int valuesPushed;       // host value requests the text caused
    bool namesTheSelection; // the current preset name becomes the selected preset's
};

// Members are built in declaration order, and the controller's initialiser calls plugIn(), which
// reads host, so host has to stay declared before controller.
class AaxControllerDispatch : public testing::TestWithParam<DispatchCase> {
protected:
    AaxControllerDispatch()
    {
        host.initialize();
        // Pumping answers the value requests that initialisation posted, so the counts taken in
        // the test start from a settled host.
        host.pump();
    }

    CSRVMivoPlugInAAX& plugIn() { return static_cast<CSRVMivoPlugInAAX&>(host.effect()); }

    fakeaax::HostedEffect host{fakeaax::makeInstance<CSRVMivoPlugInAAX>()};
    aaxtest::RecordingEditor editor;
    // With 24 identifiers, the converter tests below show indices 1 to 24 mapping to "par1" to
    // "par24" and every other index mapping to "".
    CSRVAAXParamsIDsConverter converter{24};
    Sorvin::CSRVAAXController controller{&plugIn(), &editor, converter};
};

TEST_P(AaxControllerDispatch, RunsThePresetTestsThenOneReply)
{
    const DispatchCase& c = GetParam();
    CSRVMivoPlugInDSP& dsp = *plugIn().GetMivoDSPObject();
    // The selection, the name and the request count are taken before the text is sent, so that
    // selectedAfter == -1 can mean "unchanged" and valuesPushed counts only requests that the text
    // caused.
    const int selectedBefore = dsp.GetSelectedPresetNumber();
    const std::string nameBefore = dsp.GetCurrentPresetName();
    const std::size_t requestsBefore = host.requests().size();

    controller.sendTextMessage(c.text);

    // The count is asserted first so that the loop below never indexes past editor.texts.
    ASSERT_EQ(editor.texts.size(), c.replies.size()) << testing::PrintToString(editor.texts);
    for (std::size_t i = 0; i < c.replies.size(); ++i) {
        if (c.replies[i].empty()) {
            EXPECT_EQ(editor.texts[i], "") << i;
        } else {
            // rfind(prefix, 0) == 0 is a starts-with check: a reply of
            // "CSRVSetSelectedPresetNumber2" passes for the expected
            // "CSRVSetSelectedPresetNumber2", and so would any longer reply with that start.
            EXPECT_EQ(editor.texts[i].rfind(c.replies[i], 0), 0u) << editor.texts[i];
        }
    }
    EXPECT_EQ(dsp.GetSelectedPresetNumber(), c.selectedAfter < 0 ? selectedBefore : c.selectedAfter);
    EXPECT_EQ(static_cast<int>(host.requests().size() - requestsBefore), c.valuesPushed);
    if (c.namesTheSelection) {
        // Indexing with selectedAfter is only reached when namesTheSelection is set, and the cases
        // set it only together with a real preset number (3).
        EXPECT_EQ(dsp.GetCurrentPresetName(), dsp.GetFactoryPresetNames()[c.selectedAfter]);
        EXPECT_FALSE(dsp.IsPresetModified());
    } else {
        EXPECT_EQ(dsp.GetCurrentPresetName(), nameBefore);
    }
}

// A preset text both answers and falls through to the handler, which is why the selections show a
// "" reply. Selecting 3 pushes eight values and renames the current preset. Selecting 99 leaves
// everything unchanged but still replies. A parameter-text request with a leading "x" gets no
// reply at all.
INSTANTIATE_TEST_SUITE_P(
    Texts, AaxControllerDispatch,
    testing::Values(
        DispatchCase{{"FactoryListOnly"}, "CSRVGetFactoryPresetsMessage", {"CSRVSetFactoryPresetsMessage"}, -1, 0, false},
        DispatchCase{{"UserListOnly"}, "CSRVGetUserPresetsMessage", {"CSRVSetUserPresetsMessage"}, -1, 0, false},
        DispatchCase{{"SelectAlsoReachesTheHandler"}, "CSRVSetSelectedPresetNumber3", {""}, 3, 8, true},
        DispatchCase{{"SelectThenTheSelectedNumber"}, "CSRVSetSelectedPresetNumber2CSRVGetSelectedPresetNumber",
                     {"CSRVSetSelectedPresetNumber2"}, 2, 8, false},
        DispatchCase{{"SelectOfNoPresetStillReachesTheHandler"}, "CSRVSetSelectedPresetNumber99", {""}, -1, 0, false},
        DispatchCase{{"DeleteThenTheSelectedNumber"}, "CSRVSetPresetDeleteXCSRVGetSelectedPresetNumber",
                     {"CSRVSetSelectedPresetNumber"}, -1, 0, false},
        DispatchCase{{"ParameterText"}, "CSRVGetParameterTextMessage1", {"CSRVSetParameterTextMessage"}, -1, 0, false},
        DispatchCase{{"MalformedParameterTextGetsNoReply"}, "xCSRVGetParameterTextMessage1", {}, -1, 0, false},
        DispatchCase{{"AnyOtherTextGoesToTheHandler"}, "PaChMs3", {""}, -1, 0, false}),
    mivotest::CaseName());

// The controller is given eight tags, but only 1 and 8 are expected to reach the host as a touch
// followed by a release. Tags 0, 9, 17, 25, 27 and 28 must produce nothing.
TEST(AaxController, TouchesAndReleasesOnlyParameters)
{
    fakeaax::HostedEffect host(fakeaax::makeInstance<CSRVMivoPlugInAAX>());
    host.initialize();
    aaxtest::RecordingEditor editor;
    CSRVAAXParamsIDsConverter converter(24);
    Sorvin::CSRVAAXController controller(&static_cast<CSRVMivoPlugInAAX&>(host.effect()), &editor, converter);
    for (const std::int32_t tag : {0, 1, 8, 9, 17, 25, 27, 28}) {
        controller.beginEdit(tag);
        controller.endEdit(tag);
    }
    std::vector<std::string> edits;
    // Only touch and release calls are kept from the log, so other host traffic from
    // initialisation cannot affect the comparison.
    for (const fakeaax::HostCall& call : host.log().calls()) {
        if (call.operation == "PostTouchRequest" || call.operation == "PostReleaseRequest") {
            edits.push_back(call.operation + " " + call.arguments);
        }
    }
    EXPECT_THAT(edits, testing::ElementsAre("PostTouchRequest \"par1\"", "PostReleaseRequest \"par1\"",
                                            "PostTouchRequest \"par8\"", "PostReleaseRequest \"par8\""));
}

} // namespace
