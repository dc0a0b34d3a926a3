// The grey look and the locked mouse of the editor's widgets while the settings are disabled.

#include "BKOptionMenu.h"
#include "BKTextLabel.h"
#include "CHorizontalSliderWithText.h"

#include "EditorTestSupport.h"
#include "NamedCase.h"
#include "ViewTestSupport.h"

#include "CFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using editortest::compositeOver;
using mivokit::CColor;
using mivokit::CRect;
using pixelprobe::PngOnFailure;

namespace {

// Every widget is placed here; kArea below reaches 5 pixels further on each side, so the checks
// also cover the pixels round it.
constexpr CRect kWidgetRect(20, 10, 130, 31);
// The grey is composited over the enabled pixels with alpha 198, not painted opaque.
constexpr CColor kDisabled(120, 120, 120, 198);

// A widget of the editor in a frame, seen through what the three kinds share.
struct Widget {
    mivokit::CControl* control = nullptr;
    std::function<void(bool)> setEnabled;
    std::function<bool()> isEnabled;
    CRect greyArea; // where the disabled colour goes
};

// The lambdas hold the raw widget pointer, so a Widget is only usable while the widget it was made
// from still exists.
template <class W>
Widget seen(W* widget, const CRect& greyArea)
{
    return {widget, [widget](bool enabled) { widget->setEnabled(enabled); }, [widget] { return widget->isEnabled(); },
            greyArea};
}

// Each widget as the editor sets it up, on the product's bitmaps.
Widget makeSlider(CSRVMivoGUIContainer& bitmaps)
{
    CHorizontalSliderWithText* slider = editortest::makeTargetSlider(kWidgetRect, bitmaps.findBitmap(100));
    slider->setValue(0.5f);
    // For the slider, only its value rectangle is greyed, not the whole widget rectangle.
    return seen(slider, slider->getValueRect());
}

Widget makeMenu(CSRVMivoGUIContainer& bitmaps)
{
    // The menu uses bitmaps 101 and 102; two entries are added so that it has something to show.
    auto* menu = new BKOptionMenu(kWidgetRect, nullptr, 5, bitmaps.findBitmap(101), bitmaps.findBitmap(102),
                                  mivokit::CParamDisplay::kCenteredTextStyle);
    menu->addEntry("Linear PCM");
    menu->addEntry("AC3 Protect");
    return seen(menu, kWidgetRect);
}

Widget makeLabel(CSRVMivoGUIContainer&)
{
    auto* label = new BKTextLabel(kWidgetRect, "EBU R128 Nrml", nullptr, mivokit::CParamDisplay::kCenteredTextStyle);
    // A transparent label lets the frame behind it show through.
    label->setTransparency(true);
    return seen(label, kWidgetRect);
}

struct WidgetCase : mivotest::NamedCase {
    std::function<Widget(CSRVMivoGUIContainer&)> make;
};

class DisabledWidget : public kittest::FrameFixture, public testing::WithParamInterface<WidgetCase> {
protected:
    // bitmaps is declared before widget, so it is initialised first, and make can take *bitmaps;
    // reversing the declarations would hand make an empty pointer.
    DisabledWidget() : bitmaps(editortest::loadedProductContainer()), widget(GetParam().make(*bitmaps))
    {
        frame->addView(widget.control);
    }
    ~DisabledWidget() override { frame->removeView(widget.control); } // before the bitmaps go

    // The pixels round the widget, row by row.
    std::vector<pixelprobe::Rgba> pixels()
    {
        std::vector<pixelprobe::Rgba> all;
        for (int y = kArea.top; y < kArea.bottom; ++y) {
            for (int x = kArea.left; x < kArea.right; ++x) {
                all.push_back(at(x, y));
            }
        }
        return all;
    }

    // kArea is kWidgetRect widened by 5 pixels per side: 15 to 135 across and 5 to 36 down.
    static constexpr pixelprobe::PixelRect kArea{15, 5, 135, 36};
    std::unique_ptr<CSRVMivoGUIContainer> bitmaps;
    Widget widget;
};

TEST_P(DisabledWidget, IsDrawnOverWithTheGreyWhereItShowsItsValue)
{
    // The image is kept so that it can be written out as a PNG when a check fails.
    PngOnFailure dump(image());
    const std::vector<pixelprobe::Rgba> enabled = pixels();
    widget.setEnabled(false);
    const std::vector<pixelprobe::Rgba> disabled = pixels();
    // i follows the same row-by-row order as pixels(), so enabled[i] and disabled[i] refer to the
    // pixel at (x, y).
    int wrong = 0;
    std::size_t i = 0;
    for (int y = kArea.top; y < kArea.bottom; ++y) {
        for (int x = kArea.left; x < kArea.right; ++x, ++i) {
            // The pixel's centre, such as (20.5, 10.5) for pixel (20, 10), decides whether the
            // pixel lies inside greyArea.
            const bool grey = widget.greyArea.pointInside(mivokit::CPoint(x + 0.5, y + 0.5));
            // Inside greyArea the expected colour is kDisabled composited over the enabled colour;
            // outside it, the pixel must not change.
            const pixelprobe::Rgba expected = grey ? compositeOver(kDisabled, enabled[i]) : enabled[i];
            if (!pixelprobe::near(disabled[i], expected, 2)) {
                // Every mismatch is counted, but only the first five are reported, which keeps a
                // broken image from flooding the output.
                if (++wrong <= 5) {
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << disabled[i] << ", expected " << expected;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    widget.setEnabled(true);
    // Re-enabling must restore the exact enabled pixels, with no tolerance.
    EXPECT_EQ(pixels(), enabled) << "enabled again, the widget looks as before";
}

TEST_P(DisabledWidget, SwitchesTheMouseAndRedrawsOnlyWhenTheFlagChanges)
{
    // Painting and then resetting the count means only the invalidations caused by the calls below
    // are counted.
    platform().paint();
    platform().resetInvalidationCount();
    widget.setEnabled(true);
    EXPECT_EQ(platform().getInvalidationCount(), 0u) << "already enabled";

    widget.setEnabled(false);
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_FALSE(widget.control->getMouseEnabled());
    EXPECT_GT(platform().getInvalidationCount(), 0u);

    platform().paint();
    platform().resetInvalidationCount();
    widget.setEnabled(false);
    EXPECT_EQ(platform().getInvalidationCount(), 0u) << "disabling a disabled widget does not redraw it";

    widget.setEnabled(true);
    EXPECT_TRUE(widget.isEnabled());
    EXPECT_TRUE(widget.control->getMouseEnabled());
    EXPECT_GT(platform().getInvalidationCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Widgets, DisabledWidget,
                         testing::Values(WidgetCase{{"Slider"}, makeSlider}, WidgetCase{{"OptionMenu"}, makeMenu},
                                         WidgetCase{{"TextLabel"}, makeLabel}),
                         mivotest::CaseName());

class LockedWidgets : public kittest::FrameFixture {
protected:
    std::unique_ptr<CSRVMivoGUIContainer> bitmaps = editortest::loadedProductContainer();
};

TEST_F(LockedWidgets, ADisabledSliderOrMenuTakesNoClick)
{
    Widget slider = makeSlider(*bitmaps);
    Widget menu = makeMenu(*bitmaps);
    // Moving the menu 40 pixels down, to rows 50 to 71, keeps it clear of the slider, so (120, 20)
    // hits only the slider and (60, 60) hits only the menu.
    menu.control->setViewSize(CRect(kWidgetRect).offset(0, 40));
    frame->addView(slider.control);
    frame->addView(menu.control);
    slider.setEnabled(false);
    menu.setEnabled(false);

    platform().click(mivokit::CPoint(120, 20));
    // The click at (120, 20) falls inside the disabled slider, and the value must stay at 0.5.
    EXPECT_EQ(slider.control->getValue(), 0.5f);
    platform().click(mivokit::CPoint(60, 60));
    EXPECT_FALSE(platform().isPopupOpen());

    menu.setEnabled(true);
    platform().click(mivokit::CPoint(60, 60));
    EXPECT_TRUE(platform().isPopupOpen()) << "enabled again, the menu opens";
    platform().click(mivokit::CPoint(190, 5)); // closes the popup, which holds the menu
    EXPECT_FALSE(platform().isPopupOpen());
    frame->removeAll(); // before the bitmaps go
}

} // namespace
