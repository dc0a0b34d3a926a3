// MivoHost's push button drawn offscreen: bitmap, pressed image, label and the disabled overlay.

#include "CKickTextButton.h"

#include "MainWindowTestSupport.h"

#include "CBitmap.h"
#include "CFontDesc.h"
#include "KitTestSupport.h"
#include "PixelProbe.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

using mivokit::CColor;
using mivokit::CRect;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;

namespace {

// The normal and pressed colours fill the two halves of the button bitmap, and kLabel is the text
// colour.
constexpr CColor kNormal(40, 60, 160);
constexpr CColor kPressed(160, 60, 40);
constexpr CColor kLabel(214, 214, 214);
// The button is 110 x 21. kButtonPixels is the same rectangle, given to the pixel probes.
constexpr CRect kButtonRect(40, 30, 150, 51);
constexpr PixelRect kButtonPixels{40, 30, 150, 51};

// A push button of 110 x 21 on a bitmap of two solid images, in the frame fixture.
class KickTextButton : public kittest::FrameFixture {
protected:
    CKickTextButton* addButton(const char* text)
    {
        // Two solid 110 x 21 images stacked vertically: normal on top, pressed below.
        cairo_surface_t* image = kittest::stackedImage(110, 21, {kNormal, kPressed});
        auto* bitmap = new mivokit::CBitmap(image);
        // The test's own cairo reference is dropped once the bitmap has been made from the
        // surface.
        cairo_surface_destroy(image);
        // Tag 7 is the tag the listener records with each value change.
        auto* button = new CKickTextButton(kButtonRect, &listener, 7, bitmap, text);
        // Gives up this function's reference to the bitmap after it has been passed to the button.
        bitmap->forget();
        button->setFont(font.get());
        button->setFontColor(kLabel);
        frame->addView(button);
        return button;
    }

    // The box of what is not the image's own colour.
    PixelRect labelBox(const CColor& imageColour)
    {
        return pixelprobe::inkBox(image(), kButtonPixels, kittest::rgba(imageColour), 2);
    }

    mivokit::SharedPointer<mivokit::CFontDesc> font = mivokit::makeOwned<mivokit::CFontDesc>("Arial", 11);
    hostwindowtest::RecordingListener listener;
};

} // namespace

TEST_F(KickTextButton, AnEmptyLabelDrawsOnlyTheBitmap)
{
    addButton("");
    const PngOnFailure keep(image());
    // An empty label leaves no ink, so every one of the 110 x 21 = 2310 button pixels keeps the
    // normal colour.
    EXPECT_EQ(labelBox(kNormal), PixelRect{});
    EXPECT_EQ(pixelprobe::countPixels(image(), kButtonPixels,
                                      [](const Rgba& c) { return c == kittest::rgba(kNormal); }),
              kButtonPixels.width() * kButtonPixels.height());
    // A null text is an empty label too.
    EXPECT_EQ(mivokit::makeOwned<CKickTextButton>(kButtonRect, nullptr, 1, nullptr, nullptr)->getText(), "");
}

TEST_F(KickTextButton, TheLabelIsCentredInTheButtonsColour)
{
    addButton("Settings");
    const PngOnFailure keep(image());
    const PixelRect label = labelBox(kNormal);
    ASSERT_FALSE(label.empty());
    // The button spans x 40 to 150 and y 30 to 51, so its centre is at 95 and 40.5. The tolerances
    // allow for the shape of the glyphs.
    EXPECT_NEAR(label.centreX(), 95, 1.5) << label;
    EXPECT_NEAR(label.centreY(), 40.5, 2.0) << label;
    // Anti-aliased edges blend into the background, so only some pixels are required to come
    // within 8 of the label colour.
    EXPECT_GT(pixelprobe::countPixels(image(), label,
                                      [](const Rgba& c) { return pixelprobe::near(c, kittest::rgba(kLabel), 8); }),
              0);
}

TEST_F(KickTextButton, PressedDrawsTheLowerImageWithTheTextInPlace)
{
    CKickTextButton* button = addButton("Choose");
    const PixelRect normalLabel = labelBox(kNormal);
    // A press inside the button sets it to its maximum and draws the lower image. The label box
    // must match the one found before the press.
    platform().mouseDown({60, 35});
    const PngOnFailure keep(image());
    EXPECT_EQ(button->getValue(), button->getMax());
    EXPECT_EQ(at(41, 31), kittest::rgba(kPressed));
    EXPECT_EQ(at(148, 49), kittest::rgba(kPressed));
    EXPECT_EQ(labelBox(kPressed), normalLabel);
    platform().mouseUp({60, 35});
    EXPECT_EQ(at(41, 31), kittest::rgba(kNormal));
    // The tag-7 button reports 1 on press and 0 on release, giving exactly two recorded changes.
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0], std::make_pair(7, 1.0f));
    EXPECT_EQ(listener.changes[1], std::make_pair(7, 0.0f));
}

TEST_F(KickTextButton, DisabledShowsImageAndTextUnderTheGreyAndTakesNoClick)
{
    CKickTextButton* button = addButton("Analyze");
    const PixelRect enabledLabel = labelBox(kNormal);
    button->setEnabled(false);
    {
        const PngOnFailure keep(image(), "_disabled");
        // The expected grey is the overlay colour composited over the normal colour, checked near
        // opposite corners within 1.
        const Rgba greyed = kittest::compositeOver(CKickTextButton::overlayColor, kittest::rgba(kNormal));
        EXPECT_TRUE(pixelprobe::pixelNear(image(), 41, 31, greyed, 1));
        EXPECT_TRUE(pixelprobe::pixelNear(image(), 149, 50, greyed, 1));
        // The text still shows through, at its place.
        EXPECT_EQ(pixelprobe::inkBox(image(), kButtonPixels, greyed, 2), enabledLabel);
        // Outside the button nothing is grey.
        EXPECT_EQ(at(39, 31), kittest::kBackground);
        // The button rectangle ends at 150, so column 150 is the first column to its right.
        EXPECT_EQ(at(150, 50), kittest::kBackground);
    }
    // Disabling also turns off mouse input, which is why the click below records no change.
    EXPECT_FALSE(button->getMouseEnabled());
    platform().click({60, 35});
    EXPECT_TRUE(listener.changes.empty());

    button->setEnabled(true);
    const PngOnFailure keep(image(), "_enabled");
    EXPECT_EQ(at(41, 31), kittest::rgba(kNormal));
    EXPECT_EQ(labelBox(kNormal), enabledLabel);
    platform().click({60, 35});
    // After re-enabling, one click records both the press and the release.
    EXPECT_EQ(listener.changes.size(), 2u);
}

TEST_F(KickTextButton, MouseInputSwitchedAloneKeepsTheLook)
{
    CKickTextButton* button = addButton("Choose");
    // Turning off mouse input alone leaves the button enabled and draws no grey overlay.
    button->setMouseEnabled(false);
    button->invalid();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(at(41, 31), kittest::rgba(kNormal));
}

TEST_F(KickTextButton, NewTextShowsAfterTheRedraw)
{
    CKickTextButton* button = addButton("Start Watching");
    const int before = labelBox(kNormal).width();
    button->setText("Stop");
    button->invalid();
    EXPECT_EQ(button->getText(), "Stop");
    // "Stop" must be more than 20 pixels narrower than "Start Watching", which shows the redraw
    // used the new text.
    EXPECT_LT(labelBox(kNormal).width(), before - 20);
}
