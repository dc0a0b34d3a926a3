// The editor in the framework VST 2.4 effect: the product's editor made by the effect and reached
// by the host's editor opcodes, its timer in the window the host opens it in, and the road of a
// value from the host through the effect's marks to the editor's idle.
#include "TestVST2Effect.h"
#include "Vst2TestHost.h"

#include "CControl.h"
#include "CFrame.h"
#include "CSRVMivoGUIEditorVST.h"
#include "OffscreenWindow.h"
#include "PluginBitmaps.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using mivotest::Vst2Effect;
using mivotest::Vst2TestHost;

// The product editor, recording the values its idle hands it.
class ObservedEditor : public CSRVMivoGUIEditorVST
{
public:
    using CSRVMivoGUIEditorVST::CSRVMivoGUIEditorVST;
    void setParameter(std::int32_t index, float value) override { shown.emplace_back(index, value); }
    std::vector<std::pair<std::int32_t, float>> shown;
};

class EditorEffect : public TestVST2Effect
{
public:
    explicit EditorEffect(audioMasterCallback audioMaster) : TestVST2Effect(audioMaster, nullptr, false)
    {
        // As the plug-in library registers its bitmaps when it is loaded: the editor takes its size
        // from its background.
        mivoresources::registerPluginBitmaps();
        SetOwnEditor(std::make_unique<ObservedEditor>(this));
    }
    ObservedEditor& Editor() { return static_cast<ObservedEditor&>(*GetOwnEditor()); }
};

class EffectEditor : public testing::Test
{
protected:
    EffectEditor() : framework(new EditorEffect(Vst2TestHost::callback())), effect(framework->getAeffect())
    {
        // The first idle reads every value once; start after it.
        framework->Editor().idle();
        framework->Editor().shown.clear();
    }

    Vst2TestHost host;
    mivokit::OffscreenWindow window;
    EditorEffect* framework;
    Vst2Effect effect;
};

TEST_F(EffectEditor, TheHostSeesAnEditorOfTheProductsSize)
{
    EXPECT_NE(effect.get()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    EXPECT_EQ(effect.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 375);
    EXPECT_EQ(rect->right, 454);
    EXPECT_EQ(framework->Editor().getValueCount(), 23);
}

TEST_F(EffectEditor, OpenShowsAFrameAndCloseTakesItAndTheTimerAway)
{
    EXPECT_EQ(effect.dispatch(effEditOpen, 0, 0, window.getHandle()), 1);
    ASSERT_NE(window.getPlatformFrame(), nullptr);
    EXPECT_EQ(framework->Editor().getFrame()->getViewSize(), mivokit::CRect(0, 0, 454, 375));
    EXPECT_TRUE(framework->Editor().isOpen());
    EXPECT_EQ(window.getTimers().size(), 1u);

    effect.dispatch(effEditClose);
    EXPECT_FALSE(framework->Editor().isOpen());
    EXPECT_EQ(framework->Editor().getFrame(), nullptr);
    EXPECT_EQ(window.getPlatformFrame(), nullptr);
    EXPECT_EQ(window.getTimers().size(), 0u);
}

TEST_F(EffectEditor, AnEditorThatCannotOpenItsFrameStaysClosed)
{
    EXPECT_EQ(effect.dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_FALSE(framework->Editor().isOpen());
    EXPECT_FALSE(framework->Editor().getEditorTimer().isRunning());
}

TEST_F(EffectEditor, AHostValueReachesTheEditorOnTheHostsIdle)
{
    effect.get()->setParameter(effect.get(), ParamMaxBoost, 0.5f);
    EXPECT_TRUE(framework->Editor().shown.empty()) << "only marked";
    effect.dispatch(effEditIdle);
    ASSERT_FALSE(framework->Editor().shown.empty());
    EXPECT_EQ(framework->Editor().shown[0], (std::pair<std::int32_t, float>{ParamMaxBoost, 0.5f}));
    framework->Editor().shown.clear();
    effect.dispatch(effEditIdle);
    EXPECT_TRUE(framework->Editor().shown.empty()) << "read once";
}

TEST_F(EffectEditor, TheEditorTimerIdlesInTheWindowItOpenedIn)
{
    ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, window.getHandle()), 1);
    // The product's tick is 20 ms; the first one reads every value, as open marked them all.
    window.advanceClock(19);
    EXPECT_TRUE(framework->Editor().shown.empty());
    window.advanceClock(1);
    EXPECT_EQ(framework->Editor().shown.size(), 23u);
    framework->Editor().shown.clear();

    effect.get()->setParameter(effect.get(), ParamSMax, 0.25f);
    window.advanceClock(19);
    EXPECT_TRUE(framework->Editor().shown.empty());
    window.advanceClock(1);
    ASSERT_FALSE(framework->Editor().shown.empty());
    EXPECT_EQ(framework->Editor().shown[0], (std::pair<std::int32_t, float>{ParamSMax, 0.25f}));
    effect.dispatch(effEditClose);
}

TEST_F(EffectEditor, ResizingAsksTheHostToSizeItsWindowOnce)
{
    ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, window.getHandle()), 1);
    host.clearCalls();
    EXPECT_TRUE(framework->Editor().resizeEditor(mivokit::CRect(0, 0, 500, 400)));
    const std::vector<mivotest::HostCall> sizes = host.calls(audioMasterSizeWindow);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].index, 500);
    EXPECT_EQ(sizes[0].value, 400);
    ERect* rect = nullptr;
    effect.dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(rect->right, 500);
    EXPECT_EQ(rect->bottom, 400);
    effect.dispatch(effEditClose);
}

TEST_F(EffectEditor, AControlOfAParameterSetsItAsAnAutomatedChange)
{
    mivokit::CControl control(mivokit::CRect(0, 0, 10, 10), &framework->Editor(), ParamTarget);
    control.setValueNormalized(0.75f);
    host.clearCalls();
    framework->Editor().valueChanged(&control);
    EXPECT_FLOAT_EQ(effect.get()->getParameter(effect.get(), ParamTarget), 0.75f);
    const std::vector<mivotest::HostCall> automation = host.calls(audioMasterAutomate);
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0].index, ParamTarget);
    EXPECT_FLOAT_EQ(automation[0].opt, 0.75f);
}

} // namespace
