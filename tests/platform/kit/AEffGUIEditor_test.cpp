// The kit's editor bases: registration with the effect, the host's idle pumping the frame, the key
// slots and the knob mode.
#include "AEffGUIEditor.h"
#include "AudioEffect.h"
#include "PluginGUIEditor.h"
#include "VstOpcodes.h"

#include "NamedCase.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kittest::FrameFixture;
using kittest::SolidView;
using mivokit::AEffGUIEditor;
using mivokit::CRect;
using mivokit::VstKeyCode;

// The colour the test views paint; reading it at a pixel shows that the frame drew them.
constexpr mivokit::CColor kViewColour{200, 40, 40, 255};

// A minimal concrete effect whose processing does nothing, so editors have an effect to register
// with.
class SilentEffect : public AudioEffect {
public:
    SilentEffect() : AudioEffect(nullptr, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) noexcept override {}
};

// An editor that shows the fixture's frame.
class FrameEditor : public AEffGUIEditor {
public:
    // Points the base's frame member at the fixture's frame; pumping() exposes the base's
    // inIdleStuff flag.
    FrameEditor(AudioEffect* effect, mivokit::CFrame* shown) : AEffGUIEditor(effect) { frame = shown; }
    bool pumping() const { return inIdleStuff; }
};

// Draws, and idles its editor while it draws, as a timer that fires inside the pump would.
class IdlingView : public SolidView {
public:
    IdlingView(const CRect& size, FrameEditor& editor) : SolidView(size, kViewColour), editor_(editor) {}
    // Records whether the editor was inside idle while drawing, then calls idle again from within
    // the pump.
    void draw(mivokit::CDrawContext& context) override
    {
        pumpingWhileDrawn = editor_.pumping();
        editor_.idle();
        SolidView::draw(context);
    }
    bool pumpingWhileDrawn = false;

private:
    FrameEditor& editor_;
};

// Constructing an editor makes it the effect's editor and sets effFlagsHasEditor; destroying it
// clears both.
TEST(AEffGUIEditor, RegistersWithItsEffectAndLeavesItWhenItGoes)
{
    SilentEffect effect;
    auto editor = std::make_unique<AEffGUIEditor>(&effect);
    EXPECT_EQ(effect.getEditor(), editor.get());
    EXPECT_NE(effect.getAeffect()->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(editor->getEffect(), &effect);

    editor.reset();
    EXPECT_EQ(effect.getEditor(), nullptr);
    EXPECT_EQ(effect.getAeffect()->flags & effFlagsHasEditor, 0);
}

// second registers after first, so when first is destroyed the effect keeps second and does not
// fall back to null.
TEST(AEffGUIEditor, GoingLeavesAnotherEditorOfTheEffectInPlace)
{
    SilentEffect effect;
    auto first = std::make_unique<AEffGUIEditor>(&effect);
    const AEffGUIEditor second(&effect);
    first.reset();
    EXPECT_EQ(effect.getEditor(), &second);
}

// With a null effect, open, idle and close still work, and keys go unhandled.
TEST(AEffGUIEditor, WorksWithoutAnEffect)
{
    AEffGUIEditor editor(nullptr);
    EXPECT_EQ(editor.getEffect(), nullptr);
    EXPECT_FALSE(editor.isOpen());
    // parent only supplies an address for open.
    int parent = 0;
    EXPECT_TRUE(editor.open(&parent));
    EXPECT_TRUE(editor.isOpen());
    editor.idle(); // no frame: nothing to pump
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_FALSE(editor.onKeyDown(VstKeyCode{'a', 0, 0}));
}

TEST_F(FrameFixture, TheHostsIdlePumpsTheFrameOnceWithoutReenteringIt)
{
    FrameEditor editor(nullptr, frame);
    auto* view = new IdlingView(CRect(10, 10, 30, 30), editor);
    frame->addView(view);

    // One idle draws the dirty view once. The nested idle in IdlingView::draw sees the flag set
    // and draws nothing more, otherwise draws would be 2. The editor's ticks come from the open
    // frame's window.
    editor.idle();
    EXPECT_EQ(view->draws, 1);
    EXPECT_TRUE(view->pumpingWhileDrawn);
    EXPECT_EQ(at(20, 20), kittest::rgba(kViewColour));
    EXPECT_EQ(editor.getTicks(), window.getTicks()) << "an open frame's clock";

    // Nothing was dirtied since the last pump, so this idle draws nothing.
    editor.idle();
    EXPECT_EQ(view->draws, 1) << "nothing dirty";
}

TEST_F(FrameFixture, KeysFromTheHostReachTheFocusView)
{
    FrameEditor editor(nullptr, frame);
    SolidView* taker = addSolid(CRect(0, 0, 10, 10), kViewColour);
    taker->setWantsFocus(true);
    frame->setFocusView(taker);
    const VstKeyCode key{'x', 0, 0};

    // onKeyDown passes the key to the focus view and returns whether it handled it. Both calls
    // reach the view, which is why keys holds the key twice.
    EXPECT_FALSE(editor.onKeyDown(key)) << "the view does not take it";
    taker->keyResult = mivokit::kKeyHandled;
    EXPECT_TRUE(editor.onKeyDown(key));
    EXPECT_EQ(taker->keys, (std::vector<VstKeyCode>{key, key}));
    // No view takes the wheel, so it reports false.
    EXPECT_FALSE(editor.onWheel(1.0f));
}

struct KnobModeCase : mivotest::NamedCase {
    std::int32_t mode;
    bool accepted;
};

class KnobMode : public testing::TestWithParam<KnobModeCase> {};

TEST_P(KnobMode, OnlyTheThreeModesAreTaken)
{
    mivokit::PluginGUIEditor editor;
    // getKnobMode is called on the class, so the mode is shared by all editors. Setting a known
    // mode first keeps the cases independent, and a refused mode must leave it unchanged.
    ASSERT_TRUE(editor.setKnobMode(mivokit::VSTGUIEditorInterface::kRelativCircularMode));
    EXPECT_EQ(editor.setKnobMode(GetParam().mode), GetParam().accepted);
    EXPECT_EQ(mivokit::VSTGUIEditorInterface::getKnobMode(),
              GetParam().accepted ? GetParam().mode : mivokit::VSTGUIEditorInterface::kRelativCircularMode);
}

INSTANTIATE_TEST_SUITE_P(Modes, KnobMode,
                         testing::Values(KnobModeCase{{"Circular"}, 0, true}, KnobModeCase{{"Linear"}, 2, true},
                                         KnobModeCase{{"Negative"}, -1, false},
                                         KnobModeCase{{"AboveLinear"}, 3, false}),
                         mivotest::CaseName());

TEST(PluginGUIEditor, KeepsAnOpaqueEffectAndHandsOutNoRectangle)
{
    int effect = 0;
    mivokit::PluginGUIEditor editor(&effect);
    EXPECT_EQ(editor.getEffect(), &effect);
    // rect starts non-null, so the test can see getRect set it to null while returning false.
    ERect* rect = reinterpret_cast<ERect*>(&effect);
    EXPECT_FALSE(editor.getRect(&rect));
    EXPECT_EQ(rect, nullptr);
    EXPECT_TRUE(editor.open(&effect));
    EXPECT_TRUE(editor.isOpen());
    editor.close();
    EXPECT_FALSE(editor.isOpen());
}

} // namespace
