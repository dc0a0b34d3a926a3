// The message sink between the plug-in DSP object and the effect's editor, and an effect without
// an editor.
#include "TestVST2Effect.h"
#include "Vst2TestHost.h"

#include "VstOpcodes.h"

#include <gtest/gtest.h>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

TEST(EditorMessage, ReachesTheEditorOrTheEffectByKind)
{
    Vst2TestHost host;
    // Only the raw pointer is kept here; the test reaches the effect through the Vst2Effect built
    // from its AEffect.
    auto* framework = new TestVST2Effect(Vst2TestHost::callback());
    Vst2Effect effect(framework->getAeffect());
    RecordingEditor& editor = *framework->Editor();
    // Clears what the effect's construction already recorded, so the checks below see only this
    // test's calls.
    editor.marks.clear();
    editor.documents.clear();
    CSRVVST2PlugEditorMessage& sink = framework->Sink();

    sink.SendText("DSP2GUIStringGAD");
    sink.SendText("UpdateParameterValues");
    // The mark counts anywhere in the text, and only as written.
    sink.SendText("xDSP2GUIStringDPN");
    sink.SendText("dsp2guistringGPD");
    // Only the two texts that carry the exact mark reach the editor; "UpdateParameterValues" and
    // the lowercase mark do not.
    EXPECT_EQ(editor.texts, (std::vector<std::string>{"DSP2GUIStringGAD", "xDSP2GUIStringDPN"}));
    EXPECT_EQ(host.calls(audioMasterAutomate).size(), 8u);

    editor.marks.clear();
    sink.ParameterChanged(5, 0.5f);
    // A parameter change reaches the editor only as a mark of its index; the value itself is not
    // passed along.
    EXPECT_EQ(editor.marks, std::vector<int>{5});
    sink.Notify(3, 4);
    EXPECT_EQ(editor.notifications, (std::vector<std::pair<int, int>>{{3, 4}}));

    PluginStateDocument document;
    document.put("PluginState.PluginInfo.Action", "Clipboard");
    sink.SendStateDocument(document, true);
    // With true the document is held back from the editor; with false an equal copy arrives.
    EXPECT_TRUE(editor.documents.empty());
    sink.SendStateDocument(document, false);
    ASSERT_EQ(editor.documents.size(), 1u);
    EXPECT_EQ(editor.documents[0], document);
}

TEST(EditorMessage, IsDroppedWhenTheEffectHasNoEditor)
{
    Vst2TestHost host;
    // Passing false builds the effect without an editor, as the flags check below confirms.
    auto* framework = new TestVST2Effect(Vst2TestHost::callback(), nullptr, false);
    Vst2Effect effect(framework->getAeffect());
    EXPECT_EQ(effect.get()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    EXPECT_EQ(effect.dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(effect.dispatch(effEditOpen), 0);

    // With no editor, each sink call must return without effect, and the parameter path below must
    // still work.
    framework->Sink().SendText("DSP2GUIStringGAD");
    framework->Sink().ParameterChanged(0, 0.5f);
    framework->Sink().Notify(1, 2);
    framework->Sink().SendStateDocument(PluginStateDocument(), false);
    effect.get()->setParameter(effect.get(), ParamTarget, 0.3f);
    EXPECT_FLOAT_EQ(effect.get()->getParameter(effect.get(), ParamTarget), 0.3f);
}

} // namespace
