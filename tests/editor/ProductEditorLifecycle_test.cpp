// The product editor's life: its size and tick, the container its editors share, its control set
// made once and kept while the editor opens and closes, the controls' defaults, and the first idle
// after open, which reads every value.

#include "ProductEditorTestSupport.h"

#include "CSRVMivoParamInfo.h"
#include "EditorCommandTags.h"
#include "ParamDescriptor.h"

#include "COptionMenu.h"
#include "CViewContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

using editortest::FakeController;
using editortest::ProductEditorFixture;

namespace {

// A second editor with its own FakeController and no plug-in. It joins the shared container and
// the live editor count that the fixture's editor already uses.
std::unique_ptr<CSRVMivoGUIEditor> makeEditor()
{
    return std::make_unique<CSRVMivoGUIEditor>(nullptr, std::make_unique<FakeController>());
}

class ProductEditorLife : public ProductEditorFixture {};

// The size 454 by 375 matches the background bitmap, and the tick stays at 20 ms whether closed or
// open. advanceClock(20) fires exactly one tick, and that tick's idle reads values from the
// controller.
TEST_F(ProductEditorLife, HasTheBackgroundsSizeAndATwentyMillisecondTick)
{
    const ERect& rect = editor->getEditorRect();
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 375);
    EXPECT_EQ(rect.right, 454);
    EXPECT_EQ(editor->getEditorTimer().getPeriod(), 20);
    EXPECT_EQ(editor->getValueCount(), kValueIndexBase + 23);

    open();
    EXPECT_EQ(editor->getEditorTimer().getPeriod(), 20);
    EXPECT_TRUE(editor->getEditorTimer().isRunning());
    window.advanceClock(20);
    EXPECT_FALSE(fake().reads.empty()) << "the first tick idles the editor";
}

// The container is static and counted: the inner editor's destruction at the end of the scope
// leaves it alive, and only resetting the last editor deletes it and brings the count to 0.
TEST_F(ProductEditorLife, EditorsShareOneContainerThatTheLastOneDeletes)
{
    CSRVMivoGUIContainer* shared = CSRVMivoGUIEditor::getSharedContainer();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->allBitmapsLoaded());
    EXPECT_EQ(CSRVMivoGUIEditor::getLiveEditorCount(), 1);
    {
        auto second = makeEditor();
        EXPECT_EQ(CSRVMivoGUIEditor::getSharedContainer(), shared);
        EXPECT_EQ(CSRVMivoGUIEditor::getLiveEditorCount(), 2);
    }
    EXPECT_EQ(CSRVMivoGUIEditor::getSharedContainer(), shared) << "one editor is left";
    editor.reset();
    EXPECT_EQ(CSRVMivoGUIEditor::getSharedContainer(), nullptr);
    EXPECT_EQ(CSRVMivoGUIEditor::getLiveEditorCount(), 0);
}

// Before any set exists the configuration reads -1. createControlSet(0) records key 0 and builds
// the set and its parameter info together. A second call with the same key replaces neither.
TEST_F(ProductEditorLife, TheControlSetIsMadeOnceUnderKeyZero)
{
    auto fresh = makeEditor();
    EXPECT_EQ(fresh->getConfiguration(), -1);
    EXPECT_EQ(fresh->getControlSet(), nullptr);
    fresh->createControlSet(0);
    EXPECT_EQ(fresh->getConfiguration(), 0);
    CSRVMivoCtrlSet* first = fresh->getControlSet();
    ASSERT_NE(first, nullptr);
    const CSRVMivoParamInfo* info = fresh->getParamInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->GetDescriptor(parameterId(ParamTarget)), nullptr);

    fresh->createControlSet(0);
    EXPECT_EQ(fresh->getControlSet(), first) << "the set made first stays";
    EXPECT_EQ(fresh->getParamInfo(), info) << "and the parameter info it reads";

    fresh->destroyControlSets();
    EXPECT_EQ(fresh->getControlSet(), nullptr);
}

// Worked normalisation: Target (-24 + 32) / 20 = 0.4, Max Boost 12 / 24 = 0.5, Max Reduction (-18
// + 24) / 24 = 0.25, SMax (-6 + 36) / 30 = 1.0, the threshold (-2 + 12) / 12 = 10/12, channel
// order 1 / 2 = 0.5.
TEST_F(ProductEditorLife, EachParameterControlDefaultsToItsParametersDefault)
{
    // Factory preset 0's values, normalised by hand: Target -24 of -32..-12, Max Boost 12 of 0..24,
    // Max Reduction -18 of -24..0, SMax -6 of -36..-6, TP threshold -2 of -12..0, profile 0 of 0..1,
    // channel order 1 of 0..2.
    const std::map<ProductParameter, float> expected = {
        {ParamTarget, 0.4f},        {ParamMaxBoost, 0.5f},          {ParamMaxReduction, 0.25f},
        {ParamSMax, 1.0f},          {ParamTruePeakThreshold, 10.0f / 12.0f}, {ParamTruePeakProfile, 0.0f},
        {ParamSurroundChannelOrder, 0.5f},
    };
    for (const auto& [parameter, value] : expected) {
        mivokit::CControl* control = set().find(parameterId(parameter));
        ASSERT_NE(control, nullptr);
        EXPECT_FLOAT_EQ(control->getDefaultValue(), value) << parameter;
    }
    // Controls of status values and commands keep the kit's default.
    EXPECT_EQ(set().find(statusIndex(StatusAnalysis))->getDefaultValue(), 0.5f);
    EXPECT_EQ(set().find(kAboutButtonTag)->getDefaultValue(), 0.5f);
}

TEST_F(ProductEditorLife, ControlDefaultsComeFromTheParameterInfoAlone)
{
    mivokit::CControl* target = set().find(parameterId(ParamTarget));
    // A hand-set default must not survive pushDefaults, which takes the parameter's default again
    // (0.4 for Target).
    target->setDefaultValue(0.9f);
    set().pushDefaults();
    EXPECT_FLOAT_EQ(target->getDefaultValue(), 0.4f);

    // Without parameter info nothing is pushed.
    auto bare = std::make_unique<CSRVMivoCtrlSet>(editor.get(), nullptr, CSRVMivoGUIEditor::getSharedContainer(),
                                                  nullptr);
    EXPECT_EQ(bare->find(parameterId(ParamTarget))->getDefaultValue(), 0.5f);
    EXPECT_EQ(dynamic_cast<mivokit::COptionMenu&>(*bare->find(parameterId(ParamTruePeakProfile))).getNbEntries(), 0)
        << "no labels without parameter info";
}

TEST_F(ProductEditorLife, OpenMarksEveryValueSoTheFirstIdleReadsThemAll)
{
    // An idle before open clears whatever the construction left pending, so the reads recorded
    // after clear come from open alone.
    editor->idle();
    fake().reads.clear();
    open();
    editor->idle();
    std::vector<std::int32_t> expected(static_cast<std::size_t>(editor->getValueCount()));
    // Expected reads are 0, 1, ..., getValueCount() - 1 in index order, one each, with no status
    // or command index skipped.
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(fake().reads, expected);
}

TEST_F(ProductEditorLife, TheViewsOutliveCloseAndComeBackOnTheNextOpen)
{
    open();
    mivokit::CViewContainer* main = set().getMainView();
    EXPECT_EQ(main->getFrame(), editor->getFrame());
    show(ParamTarget, 0.75f);
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_FALSE(main->isAttached());
    // The main view keeps its eight subviews while detached, so close does not rebuild the set.
    EXPECT_EQ(main->getNbViews(), 8u);

    open();
    EXPECT_EQ(set().getMainView(), main);
    EXPECT_EQ(main->getFrame(), editor->getFrame());
    // The value shown before close is still on the control after the reopen, and it is not read
    // again from the controller.
    EXPECT_FLOAT_EQ(set().find(parameterId(ParamTarget))->getValueNormalized(), 0.75f);
    // The Target slider's bar covers three quarters of its 108-pixel value area (from x 336), over
    // the slider's bitmap; above the centred value text.
    const auto slider = [this](int x, int y) {
        return editortest::compositeOver(editortest::bitmapPixel(bitmap(100), x - 335, y - 202),
                                         editortest::bitmapPixel(bitmap(500), x, y));
    };
    // 0.75 of 108 pixels is 81, so the bar runs from x 336 to about 417. Column 356 lies inside it
    // and 431 beyond it, in the same row above the text.
    const pixelprobe::Rgba bar = editortest::compositeOver(editortest::kBarColour, slider(356, 206));
    EXPECT_TRUE(pixelprobe::pixelNear(image(), 356, 206, bar, 2)) << "inside the bar";
    EXPECT_TRUE(pixelprobe::pixelNear(image(), 431, 206, slider(431, 206), 2)) << "beyond the bar";
}

} // namespace
