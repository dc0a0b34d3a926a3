/*
 * Tests how labels draw text by rendering the frame and measuring pixels. inkBox finds the
 * rectangle of pixels that differ from a reference colour by more than 40. Alignment, inset,
 * transparency, styles, the shadow and redraws are judged from that rectangle or from single
 * pixels. The last test checks that the text field draws like such a label.
 */
#include "CTextEdit.h"
#include "CTextLabel.h"

#include "ControlTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using kittest::FrameFixture;
using kittest::kBackground;
using kittest::rgba;
using mivokit::CColor;
using mivokit::CFontDesc;
using mivokit::CParamDisplay;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CTextEdit;
using mivokit::CTextLabel;
using mivokit::TextAlign;
using pixelprobe::colourNear;
using pixelprobe::inkBox;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;

namespace {

constexpr CColor kTextColour(214, 214, 214);
constexpr CColor kBackColour(60, 60, 90);
constexpr CColor kShadowColour(230, 30, 30);
constexpr CRect kLabelRect(10, 10, 190, 40);
// The label's rectangle in pixel form, for the pixel probes.
constexpr PixelRect kLabelPixels{10, 10, 190, 40};

class LabelFixture : public FrameFixture {
protected:
    CTextLabel* addLabel(const std::string& text, std::int32_t style = 0)
    {
        auto* label = new CTextLabel(kLabelRect, text, nullptr, style);
        label->setFont(font.get());
        label->setFontColor(kTextColour);
        label->setBackColor(kBackColour);
        frame->addView(label);
        return label;
    }

    // Where the text's ink lies inside the label: pixels away from the back colour.
    PixelRect textBox(const CColor& back = kBackColour) { return inkBox(image(), kLabelPixels, rgba(back), 40); }

    // A fixed face and size keep text widths, and so the ink positions, repeatable.
    mivokit::SharedPointer<CFontDesc> font = mivokit::makeOwned<CFontDesc>("Arial", 16);
};

struct AlignCase {
    std::string name;
    TextAlign align;
    std::int32_t style;
    CPoint inset;
    double expectedLeft;   // NaN: not checked
    double expectedRight;  // NaN: not checked
    double expectedCentre; // NaN: not checked
};

// NaN marks an AlignCase column as unchecked; std::isnan tests for it below.
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();

class LabelAlignment : public LabelFixture, public testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignment, PlacesTheTextByAlignmentAndInset)
{
    const AlignCase& c = GetParam();
    CTextLabel* label = addLabel("Process", c.style);
    label->setHoriAlign(c.align);
    label->setTextInset(c.inset);
    PngOnFailure dump(image());
    const PixelRect box = textBox();
    // An empty box would mean no text was drawn.
    ASSERT_FALSE(box.empty());
    // The ink starts or ends within the side bearing of the first and last letters.
    if (!std::isnan(c.expectedLeft)) {
        EXPECT_NEAR(box.left, c.expectedLeft, 2.5);
    }
    if (!std::isnan(c.expectedRight)) {
        EXPECT_NEAR(box.right, c.expectedRight, 2.5);
    }
    if (!std::isnan(c.expectedCentre)) {
        EXPECT_NEAR(box.centreX(), c.expectedCentre, 2.0);
    }
    // The label spans rows 10 to 40, so its middle is 25.
    EXPECT_NEAR(box.centreY(), 25, 3.0) << "centred vertically";
}

// Worked positions on the 10 to 190 label: inset 4 on the left starts the ink at 14, and inset 10
// on the right ends it at 180. Centred text sits around 100. The last row shows the centred style
// bit overriding a Left alignment.
INSTANTIATE_TEST_SUITE_P(
    CTextLabel, LabelAlignment,
    testing::Values(AlignCase{"Left", TextAlign::Left, 0, CPoint(0, 0), 10, kAny, kAny},
                    AlignCase{"LeftWithInset", TextAlign::Left, 0, CPoint(4, 0), 14, kAny, kAny},
                    AlignCase{"Right", TextAlign::Right, 0, CPoint(0, 0), kAny, 190, kAny},
                    AlignCase{"RightWithInset", TextAlign::Right, 0, CPoint(10, 0), kAny, 180, kAny},
                    AlignCase{"Centre", TextAlign::Centre, 0, CPoint(0, 0), kAny, kAny, 100},
                    AlignCase{"CentredStyleWinsOverLeft", TextAlign::Left, CParamDisplay::kCenteredTextStyle,
                              CPoint(0, 0), kAny, kAny, 100}),
    [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST_F(LabelFixture, AnOpaqueLabelFillsItsBackATransparentOneLeavesItAlone)
{
    CTextLabel* label = addLabel("Source");
    PngOnFailure dump(image());
    // Corners (11, 11) and (189, 39) are inside and show the back; (9, 9) lies just outside and
    // shows the fixture background.
    EXPECT_TRUE(colourNear(at(11, 11), rgba(kBackColour), 0));
    EXPECT_TRUE(colourNear(at(189, 39), rgba(kBackColour), 0));
    EXPECT_TRUE(colourNear(at(9, 9), kBackground, 0));
    label->setTransparency(true);
    // Becoming transparent redraws the label, so the same pixel now shows the background.
    EXPECT_TRUE(colourNear(at(11, 11), kBackground, 0));
    // A dark reference colour still finds the light text ink, whatever background shows behind it.
    EXPECT_FALSE(textBox(CColor(20, 20, 20)).empty()) << "the text is still drawn";
}

TEST_F(LabelFixture, TheNoTextStyleDrawsOnlyTheBack)
{
    addLabel("Source", CParamDisplay::kNoTextStyle);
    PngOnFailure dump(image());
    // No pixel in the label differs from the back colour, so no text was drawn.
    EXPECT_TRUE(textBox().empty());
}

TEST_F(LabelFixture, TheShadowIsDrawnOnlyWithTheShadowStyle)
{
    CTextLabel* label = addLabel("Source");
    label->setShadowColor(kShadowColour);
    // Matches the shadow colour (230, 30, 30) but neither the text grey 214 nor the back (60, 60,
    // 90), so it counts shadow pixels only.
    auto reddish = [](const pixelprobe::Rgba& c) { return c.r > 150 && c.g < 120; };
    // Setting a shadow colour alone draws nothing red.
    EXPECT_EQ(pixelprobe::countPixels(image(), kLabelPixels, reddish), 0);
    label->setStyle(CParamDisplay::kShadowText);
    PngOnFailure dump(image());
    // More than 10 reddish pixels show the shadow is drawn once the style is set.
    EXPECT_GT(pixelprobe::countPixels(image(), kLabelPixels, reddish), 10);
    EXPECT_FALSE(textBox().empty()) << "the text over its shadow";
}

TEST_F(LabelFixture, ATextChangeRedrawsAndTheSameTextDoesNot)
{
    CTextLabel* label = addLabel("-");
    // Draws once so the drawing from adding the label is done before counting starts.
    image();
    platform().resetInvalidationCount();
    // Setting the text the label already has must not invalidate.
    label->setText("-");
    EXPECT_EQ(platform().getInvalidationCount(), 0u);
    // A different text gives exactly one invalidation.
    label->setText("EBU R128 Nrml");
    EXPECT_EQ(platform().getInvalidationCount(), 1u);
    EXPECT_EQ(label->getText(), "EBU R128 Nrml");
    PngOnFailure dump(image());
    EXPECT_GT(textBox().width(), 60) << "the longer text is shown";
}

TEST_F(FrameFixture, TheTextFieldIsALabelWithATagOnItsBackColour)
{
    constexpr CColor kFieldBack(40, 40, 40);
    auto* field = new CTextEdit(CRect(10, 10, 190, 31), nullptr, 4, "");
    field->setBackColor(kFieldBack);
    field->setFontColor(kTextColour);
    field->setHoriAlign(TextAlign::Left);
    field->setTextInset(CPoint(4, 0));
    field->setMouseEnabled(false);
    frame->addView(field);
    field->setText("take.wav");
    PngOnFailure dump(image());
    EXPECT_EQ(field->getTag(), 4);
    EXPECT_TRUE(colourNear(at(11, 11), rgba(kFieldBack), 0));
    const PixelRect box = inkBox(image(), {10, 10, 190, 31}, rgba(kFieldBack), 40);
    // The ink starts at the field's left edge 10 plus the 4-pixel inset.
    EXPECT_NEAR(box.left, 14, 2.5);
}

} // namespace
