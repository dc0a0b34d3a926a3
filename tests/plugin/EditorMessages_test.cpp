/*
 * Feeds single editor text messages to HandleEditorMessage and checks what each one changes. Every
 * case expects an empty reply and no text sent back to the editor. Each case then checks whether
 * exactly one state document goes to the sink and with which action. It also checks the zoom, the
 * current preset name and the modified flag that remain. The fixture runs before every case, so
 * each message meets the same loaded, modified state.
 */
#include "FakeTickCounter.h"
#include "ProductParameters.h"
#include "RecordingSink.h"
#include "TestPlugInDSP.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
struct MessageCase
{
    const char* name;
    std::string text;
    // An empty string is not the same as nullptr here: a document is still expected, only with an
    // empty action, as for the bare state request.
    const char* documentAction; // nullptr: no document goes out
    float zoom;
    std::string presetName;
    bool modified;
};

// Printing only the name lets gtest show a failing case by its name rather than as raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const MessageCase& row)
{
    return out << row.name;
}

// "Film" loaded and modified; the DSP object itself has since applied "iTunes", so the messages
// that take a name show where they take it from.
class EditorMessages : public testing::TestWithParam<MessageCase>
{
protected:
    EditorMessages()
    {
        dsp.SetEditorSink(&sink);
        // The preset loaded here is the one whose name, "Film", most cases expect to remain
        // current.
        dsp.LoadPreset(7);
        ticks.advance(600);
        // Changing Target after the load is what marks the preset modified; the test asserts this
        // before handling any message.
        dsp.SetParameterValue(parameterId(ParamTarget), 0.25f);
        dsp.GetCurrentDSP()->LoadPresetByIndex(9);
        // Clearing the sink drops whatever the setup itself sent, so the test counts only what the
        // message under test produces.
        sink.clear();
    }

    // Members are built in declaration order and destroyed in reverse. The fake counter is
    // therefore in place before dsp is built and stays until after it is gone. sink likewise
    // outlives the pointer dsp keeps to it.
    FakeTickCounter ticks;
    RecordingSink sink;
    TestPlugInDSP dsp;
};

TEST_P(EditorMessages, ChangeOnlyWhatTheirKeySays)
{
    const MessageCase& row = GetParam();
    // Without this guard, the cases that expect the flag to clear would pass even if the setup had
    // never set it.
    ASSERT_TRUE(dsp.IsPresetModified());

    EXPECT_EQ(dsp.HandleEditorMessage(row.text), "");

    if (row.documentAction == nullptr)
    {
        EXPECT_TRUE(sink.documents.empty());
    }
    else
    {
        ASSERT_EQ(sink.documents.size(), 1u);
        EXPECT_EQ(sink.documents[0].action(), row.documentAction);
        EXPECT_FALSE(sink.documents[0].toBinding);
        // The document names "Film", the wrapper's loaded preset, even though the current DSP
        // object has since loaded another one.
        EXPECT_EQ(sink.documents[0].document.get<std::string>("PluginState.PluginInfo.CurrentPreset"), "Film");
    }
    // Exact float comparison holds because 1.5, 0.75 and 1.0 are exact in binary. A rejected zoom
    // leaves the value at 1.0.
    EXPECT_EQ(dsp.GetZoom(), row.zoom);
    EXPECT_EQ(dsp.GetCurrentPresetName(), row.presetName);
    EXPECT_EQ(dsp.IsPresetModified(), row.modified);
    EXPECT_TRUE(sink.texts.empty());
}

// Zoom texts that are NaN, infinite, zero, negative, missing or words leave the zoom at 1.0. Every
// preset-number message clears the modified flag, even for 42, -1, a missing number or one too
// large, and in those cases "Film" stays. Save-as takes the name the DSP object applied, while a
// plain save keeps "Film". When both state keys appear, Clipboard is the action chosen.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditorMessages,
    testing::Values(
        MessageCase{"StateForTheClipboard", "GtPlginState2GUIClipboard", "Clipboard", 1.0f, "Film", true},
        MessageCase{"StateRequestAlone", "GtPlginState2GUI", "", 1.0f, "Film", true},
        MessageCase{"StateForAnUpdate", "GtPlginState2GUI GUIWantsUpdate", "GUIWantsUpdate", 1.0f, "Film", true},
        MessageCase{"ClipboardWinsOverUpdate", "GtPlginState2GUIGUIWantsUpdateClipboard", "Clipboard", 1.0f, "Film",
                    true},
        MessageCase{"Zoom", "setZoomFactrMSg1.5", nullptr, 1.5f, "Film", true},
        MessageCase{"ZoomAfterBlanks", "setZoomFactrMSg  0.75", nullptr, 0.75f, "Film", true},
        MessageCase{"ZoomNotANumber", "setZoomFactrMSgnan", nullptr, 1.0f, "Film", true},
        MessageCase{"ZoomInfinite", "setZoomFactrMSginf", nullptr, 1.0f, "Film", true},
        MessageCase{"ZoomZero", "setZoomFactrMSg0", nullptr, 1.0f, "Film", true},
        MessageCase{"ZoomNegative", "setZoomFactrMSg-2", nullptr, 1.0f, "Film", true},
        MessageCase{"ZoomWithoutNumber", "setZoomFactrMSg", nullptr, 1.0f, "Film", true},
        MessageCase{"ZoomText", "setZoomFactrMSgbig", nullptr, 1.0f, "Film", true},
        MessageCase{"SelectedPreset", "CSRVSetSelectedPresetNumber3", nullptr, 1.0f, "EBU R128 Normal", false},
        MessageCase{"SelectedPresetAfterBlank", "CSRVSetSelectedPresetNumber 8", nullptr, 1.0f, "Mobile", false},
        MessageCase{"SelectedPresetThatDoesNotExist", "CSRVSetSelectedPresetNumber42", nullptr, 1.0f, "Film", false},
        MessageCase{"SelectedPresetNegative", "CSRVSetSelectedPresetNumber-1", nullptr, 1.0f, "Film", false},
        MessageCase{"SelectedPresetWithoutNumber", "CSRVSetSelectedPresetNumberx", nullptr, 1.0f, "Film", false},
        MessageCase{"SelectedPresetTooLarge", "CSRVSetSelectedPresetNumber99999999999", nullptr, 1.0f, "Film", false},
        MessageCase{"PresetSaved", "CSRVSetPresetSaveMine", nullptr, 1.0f, "Film", false},
        MessageCase{"PresetSavedAs", "CSRVSetPresetAsSaveAsMine", nullptr, 1.0f, "iTunes", false},
        MessageCase{"OtherText", "CSRVGetSelectedPresetNumber", nullptr, 1.0f, "Film", true}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

} // namespace
