/*
 * Tests CHorizontalSliderWithText, a horizontal slider that fills a bar across an inset value
 * rectangle and prints its value and unit centred there, over an optional track bitmap. Each test
 * adds a slider built by editortest::makeTargetSlider to the FrameFixture's frame and sets a
 * value. It then reads pixels back or counts the platform's invalidations to see which setters
 * redraw.
 */
#include "CHorizontalSliderWithText.h"

#include "EditorTestSupport.h"
#include "NamedCase.h"
#include "ViewTestSupport.h"

#include "CBitmap.h"

#include <gtest/gtest.h>

using editortest::compositeOver;
using editortest::kBarColour;
using kittest::kBackground;
using mivokit::CColor;
using mivokit::CRect;
using pixelprobe::colourNear;
using pixelprobe::PngOnFailure;

namespace {

// The editor's slider: 110 x 21 pixels, the size of its track bitmap.
constexpr CRect kSliderRect(20, 10, 130, 31);
// The value rectangle with the editor's insets 1, 2, 1, 1.
constexpr CRect kValueRect(21, 12, 129, 30);

class SliderWithText : public kittest::FrameFixture {
protected:
    CHorizontalSliderWithText* addTargetSlider(mivokit::CBitmap* track = nullptr)
    {
        // The track is null unless a test passes a loaded bitmap; only the track test does.
        CHorizontalSliderWithText* slider = editortest::makeTargetSlider(kSliderRect, track);
        frame->addView(slider);
        return slider;
    }
};

struct BarCase : mivotest::NamedCase {
    float value;
    // barRight = 21 + value x 108, the value rectangle's width: 0.25 gives 21 + 27 = 48, 0.5 gives
    // 75 and 1.0 gives 129.
    int barRight; // first column after the bar
};

class SliderValueBar : public SliderWithText, public testing::WithParamInterface<BarCase> {};

TEST_P(SliderValueBar, FillsTheValueFractionOfTheInsetRectangle)
{
    const BarCase& c = GetParam();
    CHorizontalSliderWithText* slider = addTargetSlider();
    slider->setFontColor(mivokit::kTransparentCColor); // the text stays out of the probes
    slider->setValue(c.value);
    PngOnFailure dump(image());
    // The bar colour may be translucent, so it is expected blended over the background.
    const pixelprobe::Rgba bar = compositeOver(kBarColour, kBackground);
    // Columns 15 to 134 run five pixels past both ends of the slider, so a bar spilling out of the
    // value rectangle would show.
    for (int x = 15; x < 135; ++x) {
        const bool inBar = x >= kValueRect.left && x < c.barRight;
        for (const int y : {12, 20, 29}) { // first, middle and last row of the value rectangle
            EXPECT_TRUE(colourNear(at(x, y), inBar ? bar : kBackground, 1)) << "column " << x << ", row " << y;
        }
        // The top inset is 2 rows, the bottom inset 1.
        EXPECT_TRUE(colourNear(at(x, 11), kBackground, 0)) << "column " << x;
        EXPECT_TRUE(colourNear(at(x, 30), kBackground, 0)) << "column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(CHorizontalSliderWithText, SliderValueBar,
                         testing::Values(BarCase{{"Empty"}, 0.0f, 21}, BarCase{{"AQuarter"}, 0.25f, 48},
                                         BarCase{{"Half"}, 0.5f, 75}, BarCase{{"Full"}, 1.0f, 129}),
                         mivotest::CaseName());

TEST_F(SliderWithText, TheValueTextIsCentredInTheValueRectangle)
{
    CHorizontalSliderWithText* slider = addTargetSlider();
    auto font = mivokit::makeOwned<mivokit::CFontDesc>("Arial", 11);
    slider->setFont(font.get());
    slider->setValue(0.5f);
    // The assert stops the geometry checks if the text at value 0.5 is not the expected one.
    ASSERT_EQ(slider->getValueText(), "-22.0 LUFS");
    PngOnFailure dump(image());
    // The search looks for white ink within a tolerance of 90 in a box 5 pixels larger than the
    // slider on every side, so text drawn outside the value rectangle would break the bounds
    // checks below.
    const pixelprobe::PixelRect ink = pixelprobe::colourBox(image(), {15, 5, 135, 36}, {255, 255, 255, 255}, 90);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, kValueRect.left);
    EXPECT_LE(ink.right, kValueRect.right);
    EXPECT_GE(ink.top, kValueRect.top);
    EXPECT_LE(ink.bottom, kValueRect.bottom);
    // Tolerances of 1.5 and 2 pixels leave room for glyph shapes and antialiasing.
    EXPECT_NEAR(ink.centreX(), kValueRect.getCenter().x, 1.5);
    EXPECT_NEAR(ink.centreY(), kValueRect.getCenter().y, 2.0);
    EXPECT_GT(ink.width(), 40) << "ten characters of 11-pixel text";
}

TEST_F(SliderWithText, TheTrackBitmapLiesUnderTheWholeView)
{
    const auto container = editortest::loadedProductContainer();
    mivokit::CBitmap* track = container->findBitmap(100);
    ASSERT_NE(track, nullptr);
    CHorizontalSliderWithText* slider = addTargetSlider(track);
    slider->setFontColor(mivokit::kTransparentCColor);
    slider->setValue(0.0f); // no bar
    PngOnFailure dump(image());
    cairo_surface_t* trackImage = track->getRepresentation(0).image;
    // (0, 0) and (109, 20) are opposite corners of the 110 x 21 track; each one is looked for at
    // the slider's origin (20, 10) plus its offset.
    for (const auto& [x, y] : {std::pair{0, 0}, {109, 20}, {55, 10}, {3, 17}, {100, 2}}) {
        const pixelprobe::Rgba expected = compositeOver(pixelprobe::pixelAt(trackImage, x, y), kBackground);
        EXPECT_TRUE(colourNear(at(20 + x, 10 + y), expected, 1)) << "track pixel (" << x << ", " << y << ")";
    }
    // The container is local to the test and is destroyed at its end, before the fixture tears the
    // frame down.
    frame->removeView(slider); // before the container lets the bitmap go
}

TEST_F(SliderWithText, ConstructionAndTheSettersThatRedrawOrNot)
{
    CHorizontalSliderWithText* slider = addTargetSlider();
    EXPECT_EQ(slider->getStyle(), mivokit::CSlider::kHorizontal | mivokit::CSlider::kLeft);
    EXPECT_EQ(slider->getFont(), mivokit::CFontDesc::getDefault());
    EXPECT_EQ(slider->getFontColor(), CColor(255, 255, 255, 255));
    EXPECT_TRUE(slider->isEnabled());
    slider->setValue(0.5f);
    platform().paint();

    platform().resetInvalidationCount();
    // After "LKFS" and then null, the text still reads LKFS, so a null unit leaves the previous
    // one in place.
    slider->setUnit("LKFS");
    slider->setUnit(nullptr);
    EXPECT_EQ(slider->getValueText(), "-22.0 LKFS");
    slider->setFont(nullptr);
    EXPECT_EQ(slider->getFont(), mivokit::CFontDesc::getDefault());
    EXPECT_EQ(platform().getInvalidationCount(), 0u) << "the unit waits for the caller's redraw; null fonts change nothing";

    // Unlike setUnit, a colour change and a non-null font invalidate the slider at once.
    slider->setFontColor(CColor(214, 214, 214));
    EXPECT_GT(platform().getInvalidationCount(), 0u);
    platform().resetInvalidationCount();
    auto font = mivokit::makeOwned<mivokit::CFontDesc>("Arial", 11);
    slider->setFont(font.get());
    EXPECT_EQ(slider->getFont(), font.get());
    EXPECT_EQ(font->getReferenceCount(), 2) << "the slider holds a reference of its own";
    EXPECT_GT(platform().getInvalidationCount(), 0u);
}

TEST_F(SliderWithText, TheDefaultInsetsLeaveOnePixelRound)
{
    // With the insets left at their defaults, the value rectangle is 21, 11, 129, 30: one pixel on
    // every side, where kValueRect has the editor's 2-pixel top inset.
    auto* slider = new CHorizontalSliderWithText(kSliderRect, nullptr, 0, nullptr, "", "dB", 0, 24, 0.1f,
                                                 mivokit::CSlider::kLeft);
    frame->addView(slider);
    EXPECT_EQ(slider->getValueRect(), CRect(21, 11, 129, 30));
}

} // namespace
