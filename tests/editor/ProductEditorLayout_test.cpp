// The product editor's views as people see them: the editor opened offscreen before any value has
// reached it, each control probed against the bitmap it shows, and the tags each view carries in
// this build (one higher everywhere in the AAX build).

#include "ProductEditorTestSupport.h"

#include "BKOptionMenu.h"
#include "BKTextLabel.h"
#include "CHorizontalSliderWithText.h"
#include "EditorCommandTags.h"
#include "NamedCase.h"

#include "CKickButton.h"
#include "CMovieBitmap.h"
#include "COptionMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using editortest::bitmapPixel;
using pixelprobe::PixelRect;
using pixelprobe::Rgba;

namespace {

// Resource ids handed to bitmap() by the cases below. Every control's expected pixels are its own
// bitmap composited over the one under kBackgroundBitmap, so a changed id changes what each case
// is compared with.
constexpr int kMenuBitmap = 101;
constexpr int kSliderBitmap = 100;
constexpr int kLampBitmap = 104;
constexpr int kStripBitmap = 603;
constexpr int kAboutBitmap = 604;
constexpr int kBackgroundBitmap = 500;

// One view of the layout: where it lies in the editor and the part of which bitmap shows there.
// Only the leftmost `columns` columns are compared where a control writes text in its middle.
struct LayoutCase : mivotest::NamedCase {
    // Finds the case's view in the fixture's control set. A null result fails the test at its
    // assert, before any pixel is read.
    std::function<mivokit::CView*(CSRVMivoCtrlSet&)> view;
    PixelRect rect; // editor pixels
    int bitmapId = 0;
    // Resolved at the test's width line: 0 compares every column of rect, any positive value only
    // that many from rect.left.
    int columns = 0; // 0: the whole width
};

// Returns the control found under `tag` as a plain CView so that it fits LayoutCase::view, whose
// cases also return views that have no tag.
mivokit::CView* tagged(CSRVMivoCtrlSet& set, std::int32_t tag)
{
    return set.find(tag);
}

// The lambda captures `tag` by value, so each case keeps its own tag after kLayout is built and
// the temporaries are gone.
LayoutCase byTag(std::string name, std::int32_t tag, PixelRect rect, int bitmapId, int columns = 0)
{
    return {{std::move(name)}, [tag](CSRVMivoCtrlSet& set) { return tagged(set, tag); }, rect, bitmapId, columns};
}

// Beyond the centred texts of the sliders and menus.
constexpr int kTextFreeColumns = 8;

// The sliders and menus compare only their leftmost kTextFreeColumns columns, because their value
// text is drawn in the middle. The lamps, the strip and the about picture compare their whole
// rect. The strip and the about picture are reached through their own getters, not by tag.
const std::vector<LayoutCase> kLayout = {
    byTag("PresetMenu", kPresetMenuTag, {102, 202, 212, 223}, kMenuBitmap, kTextFreeColumns),
    byTag("MaxBoostSlider", parameterId(ParamMaxBoost), {102, 234, 212, 255}, kSliderBitmap, kTextFreeColumns),
    byTag("MaxReductionSlider", parameterId(ParamMaxReduction), {102, 266, 212, 287}, kSliderBitmap,
          kTextFreeColumns),
    byTag("ChannelOrderMenu", parameterId(ParamSurroundChannelOrder), {102, 298, 212, 319}, kMenuBitmap,
          kTextFreeColumns),
    byTag("TargetSlider", parameterId(ParamTarget), {335, 202, 445, 223}, kSliderBitmap, kTextFreeColumns),
    byTag("SMaxSlider", parameterId(ParamSMax), {335, 234, 445, 255}, kSliderBitmap, kTextFreeColumns),
    byTag("TruePeakThresholdSlider", parameterId(ParamTruePeakThreshold), {335, 266, 445, 287}, kSliderBitmap,
          kTextFreeColumns),
    byTag("TruePeakProfileMenu", parameterId(ParamTruePeakProfile), {335, 298, 445, 319}, kMenuBitmap,
          kTextFreeColumns),
    byTag("AnalysisLamp", statusIndex(StatusAnalysis), {160, 6, 185, 31}, kLampBitmap),
    byTag("CorrectionLamp", statusIndex(StatusCorrection), {280, 6, 305, 31}, kLampBitmap),
    {{"Strip"}, [](CSRVMivoCtrlSet& set) { return set.getStripView(); }, {15, 350, 205, 366}, kStripBitmap},
    {{"AboutPicture"},
     [](CSRVMivoCtrlSet& set) -> mivokit::CView* { return set.getAboutPicture(); },
     {330, 349, 442, 365},
     kAboutBitmap},
};

// One test instance per LayoutCase, each on a fresh ProductEditorFixture, so no case sees the
// views or values left by another.
class ProductEditorLayout : public editortest::ProductEditorFixture,
                            public testing::WithParamInterface<LayoutCase> {};

TEST_P(ProductEditorLayout, EachViewShowsItsBitmapWhereTheLayoutPutsIt)
{
    open();
    pixelprobe::PngOnFailure dump(image());
    const LayoutCase& c = GetParam();
    mivokit::CView* view = c.view(set());
    ASSERT_NE(view, nullptr);
    // The view must sit exactly at the case's rect first, since the pixel loop below indexes the
    // picture from rect's top-left corner.
    EXPECT_EQ(editorRectOf(*view), c.rect);

    // The bitmap's first image (a lamp's frame 0, the about picture's normal state) over the
    // background, pixel for pixel.
    const mivokit::CBitmap& picture = bitmap(c.bitmapId);
    const mivokit::CBitmap& background = bitmap(kBackgroundBitmap);
    // For example MaxBoostSlider starts at x 102 and compares x 102 to 109 (8 columns), while
    // AnalysisLamp compares all of its 160 to 185.
    const int columns = c.columns > 0 ? c.columns : c.rect.width();
    int wrong = 0;
    for (int y = c.rect.top; y < c.rect.bottom; ++y) {
        for (int x = c.rect.left; x < c.rect.left + columns; ++x) {
            // The picture is indexed relative to the view and the background in editor pixels. For
            // MaxBoostSlider, editor pixel (105, 240) reads picture pixel (3, 6) over background
            // pixel (105, 240).
            const Rgba expected = editortest::compositeOver(bitmapPixel(picture, x - c.rect.left, y - c.rect.top),
                                                            editortest::underlay(background, x, y));
            // `++wrong` runs only on a mismatch, because of &&. Every mismatch is counted, but
            // only the first five are reported, which keeps a badly shifted view from flooding the
            // output.
            if (!pixelprobe::near(at(x, y), expected, 2) && ++wrong <= 5) {
                ADD_FAILURE() << "(" << x << ", " << y << "): " << at(x, y) << ", expected " << expected;
            }
        }
    }
    // The total includes the mismatches that were not reported one by one.
    EXPECT_EQ(wrong, 0);
}

// CaseName gives each instance the name of its case, such as
// Views/ProductEditorLayout.EachViewShowsItsBitmapWhereTheLayoutPutsIt/PresetMenu.
INSTANTIATE_TEST_SUITE_P(Views, ProductEditorLayout, testing::ValuesIn(kLayout), mivotest::CaseName());

class ProductEditorViews : public editortest::ProductEditorFixture {};

TEST_F(ProductEditorViews, TheClosedEditorIsSavedAsAnImageToLookAt)
{
    open();
    // The file name carries kValueIndexBase, so builds whose tags differ write separate images.
    const std::filesystem::path file = savePng("ProductEditor_closed_base" + std::to_string(kValueIndexBase));
    EXPECT_TRUE(std::filesystem::exists(file));

    // The texts: the titles in the text colour, the parameter names grey and right-aligned.
    const Rgba background = bitmapPixel(bitmap(kBackgroundBitmap), 30, 12);
    const PixelRect source = pixelprobe::inkBox(image(), {25, 8, 125, 30}, background, 40);
    EXPECT_FALSE(source.empty()) << "\"Source\"";
    // Looks for grey (128, 128, 128) pixels within 30 in the row of the first parameter name. The
    // right edge must reach 95 and the left edge must lie past 40, so a left-aligned name fails.
    const PixelRect name = pixelprobe::colourBox(image(), {0, 205, 99, 221}, {128, 128, 128, 255}, 30);
    ASSERT_FALSE(name.empty()) << "\"Preset\"";
    EXPECT_GE(name.right, 95) << "right-aligned at 98";
    EXPECT_GT(name.left, 40);
}

TEST_F(ProductEditorViews, TagsAreTheValueIndicesAndCommandsOfThisBuild)
{
    std::vector<std::int32_t> tags;
    set().rewind();
    std::int32_t tag = 0;
    // After rewind, next walks the set in its own order and fills in each tag. The list must match
    // in order as well as in content.
    while (set().next(&tag) != nullptr) {
        tags.push_back(tag);
    }
    const int b = kValueIndexBase;
    // Eleven tags. b+6 and the others between are absent, and b+24 and b+26 are the commands
    // placed after the values.
    EXPECT_EQ(tags, (std::vector<std::int32_t>{b + 0, b + 1, b + 2, b + 3, b + 4, b + 5, b + 7, b + 16, b + 17,
                                               b + 24, b + 26}));
    EXPECT_NE(control<mivokit::COptionMenu>(b + 24), nullptr) << "the preset menu";
    // Together with the check above, the preset menu must be an option menu of the kit itself and
    // not the BKOptionMenu the other two menus are.
    EXPECT_EQ(control<BKOptionMenu>(b + 24), nullptr) << "a kit option menu, not greyed itself";
    EXPECT_NE(control<mivokit::CKickButton>(b + 26), nullptr) << "the about button";
    EXPECT_NE(control<mivokit::CMovieBitmap>(b + 16), nullptr);
    EXPECT_NE(control<BKOptionMenu>(b + 5), nullptr);
    EXPECT_NE(control<BKOptionMenu>(b + 7), nullptr);
    for (const int position : {0, 1, 2, 3, 4}) {
        EXPECT_NE(control<CHorizontalSliderWithText>(b + position), nullptr) << position;
    }
    EXPECT_EQ(set().find(b + 6), nullptr) << "Loudness Unit has no control";
}

TEST_F(ProductEditorViews, SlidersAndMenusAreSetUpFromTheParameters)
{
    // `value` is normalised. For ParamTarget (-32 to -12), 0.5 lands at -32 + 0.5 * 20 = -22,
    // shown as "-22.0 LUFS". For ParamMaxBoost, 0.5 gives 12.0 dB, while 1.0 gives "Disregard".
    struct SliderSetUp {
        ProductParameter parameter;
        float minimum, maximum, step;
        float value;
        const char* text;
    };
    // Plain ranges from the descriptors; the ends show "Disregard" where the parameter ignores them.
    for (const SliderSetUp& s : {SliderSetUp{ParamTarget, -32, -12, 0.5f, 0.5f, "-22.0 LUFS"},
                                 SliderSetUp{ParamMaxBoost, 0, 24, 0.1f, 1.0f, "Disregard"},
                                 SliderSetUp{ParamMaxBoost, 0, 24, 0.1f, 0.5f, "12.0 dB"},
                                 SliderSetUp{ParamMaxReduction, -24, 0, 0.1f, 0.0f, "Disregard"},
                                 SliderSetUp{ParamSMax, -36, -6, 0.5f, 1.0f, "Disregard"},
                                 SliderSetUp{ParamTruePeakThreshold, -12, 0, 0.5f, 1.0f, "0.0 dBTP"}}) {
        auto* slider = control<CHorizontalSliderWithText>(parameterId(s.parameter));
        ASSERT_NE(slider, nullptr);
        slider->setValueNormalized(s.value);
        EXPECT_EQ(slider->getValueText(), s.text) << s.parameter;
        EXPECT_EQ(slider->getListener(), editor.get());
        EXPECT_EQ(slider->getDrawStyle(), mivokit::CSlider::kDrawValue);
        EXPECT_EQ(slider->getValueColor(), editortest::kBarColour);
        EXPECT_EQ(slider->getFontColor(), CSRVMivoCtrlSet::kTextColour);
        const mivokit::CRect& size = slider->getViewSize();
        // The value rect is the view size inset by 1 on the left, 2 at the top and 1 on the right
        // and bottom, so the bar never covers the slider's frame.
        EXPECT_EQ(slider->getValueRect(), mivokit::CRect(size.left + 1, size.top + 2, size.right - 1, size.bottom - 1));
    }

    auto* profile = control<BKOptionMenu>(parameterId(ParamTruePeakProfile));
    auto* order = control<BKOptionMenu>(parameterId(ParamSurroundChannelOrder));
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(order, nullptr);
    // Each menu's entries come from the parameter's labels: two profiles and three channel orders.
    ASSERT_EQ(profile->getNbEntries(), 2);
    EXPECT_EQ(profile->getEntry(1)->getTitle(), "AC3 Protect");
    ASSERT_EQ(order->getNbEntries(), 3);
    EXPECT_EQ(order->getEntry(0)->getTitle(), "L C R - Ls Rs - LFE (Film)");
    // The styles are compared as the raw numbers the controls report.
    EXPECT_EQ(order->getStyle(), 520) << "no text of its own: the label over it shows the short name";
    EXPECT_EQ(profile->getStyle(), 512);
    EXPECT_EQ(control<mivokit::COptionMenu>(kPresetMenuTag)->getStyle(), 8);
}

TEST_F(ProductEditorViews, EachLabelOverAMenuDrawsOverIt)
{
    mivokit::CViewContainer* panel = set().getSettingsPanel();
    for (const auto& [label, tag] : {std::pair<BKTextLabel*, std::int32_t>{set().getPresetLabel(), kPresetMenuTag},
                                     {set().getChannelOrderLabel(), parameterId(ParamSurroundChannelOrder)}}) {
        ASSERT_NE(label, nullptr);
        mivokit::CControl* menu = set().find(tag);
        EXPECT_EQ(label->getViewSize(), menu->getViewSize());
        EXPECT_TRUE(label->getTransparency());
        std::size_t labelAt = 0;
        std::size_t menuAt = 0;
        // Records the last index at which each view appears. A view that is not found leaves 0,
        // which makes the order check below fail unless both are missing.
        for (std::size_t i = 0; i < panel->getNbViews(); ++i) {
            labelAt = panel->getView(i) == label ? i : labelAt;
            menuAt = panel->getView(i) == menu ? i : menuAt;
        }
        // A container draws its views in index order, so the label, one index above its menu, is
        // drawn over it.
        EXPECT_EQ(menuAt + 1, labelAt) << "the menu just under its label";
    }
    // Before any value has reached the editor, the labels hold their initial texts.
    EXPECT_EQ(set().getPresetLabel()->getText(), "-");
    EXPECT_EQ(set().getChannelOrderLabel()->getText(), "jjjjj");
}

} // namespace
