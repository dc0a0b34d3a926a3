// The kit's controls on the bitmaps the editor and MivoHost really carry: each control picks the
// right image of its strip, and the whole panel is written as a PNG to look at (MIVO_KEEP_PNG=1).

#include "CBitmap.h"
#include "CKickButton.h"
#include "CMovieBitmap.h"
#include "COnOffButton.h"
#include "COptionMenu.h"
#include "CSlider.h"
#include "CTextLabel.h"

#include "HostBitmaps.h"
#include "PluginBitmaps.h"

#include "KitTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using mivokit::CBitmap;
using mivokit::CColor;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::SharedPointer;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;

namespace {

// These are the panel background, the text colour and the slider's value colour; the value
// colour's full green channel is what the slider bar check looks for.
constexpr CColor kPanel(38, 38, 38);
constexpr CColor kText(214, 214, 214);
constexpr CColor kValueBar(30, 255, 176, 65);

// Sums the absolute differences of the three colour channels and ignores alpha, so (10, 20, 30)
// against (40, 20, 0) gives 30 + 0 + 30 = 60.
int distance(const Rgba& a, const Rgba& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class ProductBitmapControls : public testing::Test {
protected:
    ProductBitmapControls()
    {
        // Both bitmap sets are registered before any bitmap is loaded by id, so that bitmap() can
        // find them.
        mivoresources::registerPluginBitmaps();
        mivoresources::registerHostBitmaps();
        frame = new mivokit::CFrame(CRect(0, 0, 360, 130));
        frame->setBackgroundColor(kPanel);
        // Opening the frame in the offscreen window sends its drawing to the image that at()
        // reads.
        EXPECT_TRUE(frame->open(window.getHandle()));
    }
    ~ProductBitmapControls() override
    {
        // The frame is closed before it is forgotten, while the window member still exists;
        // members are destroyed only after this body has run.
        frame->close();
        frame->forget();
    }

    // A bitmap that fails to load fails the test, naming its id, but is still returned so that the
    // remaining checks run.
    SharedPointer<CBitmap> bitmap(std::int32_t id)
    {
        auto loaded = mivokit::makeOwned<CBitmap>(id);
        EXPECT_TRUE(loaded->isLoaded()) << "bitmap " << id;
        return loaded;
    }

    // Coordinates are frame pixels in the window's current image.
    Rgba at(int x, int y) { return pixelprobe::pixelAt(window.getPlatformFrame()->getImage(), x, y); }

    mivokit::OffscreenWindow window;
    mivokit::CFrame* frame = nullptr;
};

TEST_F(ProductBitmapControls, EachControlShowsItsImageOfTheStrip)
{
    auto font = mivokit::makeOwned<mivokit::CFontDesc>("Arial", 11);

    // The track runs from x 10 to 120 and the value is 0.6, so the bar ends at 10 + 0.6 × 110 =
    // 76; x 70 then lies inside the bar and x 82 lies past it.
    auto* slider = new mivokit::CSlider(CRect(10, 10, 120, 31), nullptr, 0, 10, 120, bitmap(100).get());
    slider->setDrawStyle(mivokit::CSlider::kDrawValue);
    slider->setValueColor(kValueBar);
    slider->setValue(0.6f);
    frame->addView(slider);

    // The preset menu draws no text; the label laid over it does.
    auto* presetLabel = new mivokit::CTextLabel(CRect(10, 40, 120, 61), "EBU R128 Nrml");
    presetLabel->setTransparency(true);
    presetLabel->setFont(font.get());
    presetLabel->setFontColor(kText);
    frame->addView(presetLabel);
    // The menu has exactly the label's rectangle, so the label covers all of it.
    auto* presets = new mivokit::COptionMenu(CRect(10, 40, 120, 61), nullptr, 24, bitmap(101).get(),
                                             bitmap(102).get(), mivokit::CParamDisplay::kNoTextStyle);
    presets->addEntry("EBU R128 Normal");
    frame->addView(presets, presetLabel);

    mivokit::CMovieBitmap* lamps[4];
    for (int index = 0; index < 4; ++index) {
        // The lamps are 25 pixels wide and placed every 30 pixels from x 140; the values 0, 1/3,
        // 2/3 and 1 pick their images, and each lamp is sampled at x 152 + 30 × index, y 20.
        const double left = 140 + 30 * index;
        lamps[index] = new mivokit::CMovieBitmap(CRect(left, 8, left + 25, 33), nullptr, 16, bitmap(104).get());
        lamps[index]->setValueNormalized(static_cast<float>(index) / 3);
        frame->addView(lamps[index]);
    }

    auto* pressed = new mivokit::CKickButton(CRect(10, 75, 120, 96), nullptr, 0, bitmap(204).get());
    // Both buttons use the same strip; only the upper one is held down, by the press at (65, 85).
    auto* released = new mivokit::CKickButton(CRect(10, 100, 120, 121), nullptr, 1, bitmap(204).get());
    frame->addView(pressed);
    frame->addView(released);
    // Only the left switch is set on; the switches are sampled at x 148 and x 173.
    auto* on = new mivokit::COnOffButton(CRect(140, 77, 157, 94), nullptr, 7, bitmap(206).get());
    auto* off = new mivokit::COnOffButton(CRect(165, 77, 182, 94), nullptr, 12, bitmap(206).get());
    on->setValue(1.0f);
    frame->addView(on);
    frame->addView(off);

    auto* whenAdded = new mivokit::COptionMenu(CRect(200, 75, 350, 96), nullptr, 17, bitmap(201).get(),
                                               bitmap(202).get(), mivokit::CParamDisplay::kCenteredTextStyle);
    whenAdded->setFont(font.get());
    whenAdded->setFontColor(kText);
    whenAdded->addEntry("Do Nothing");
    whenAdded->addEntry("Analyze");
    whenAdded->addEntry("Analyze && Process");
    // Index 2 selects the third entry, which is drawn centred.
    whenAdded->setCurrent(2);
    frame->addView(whenAdded);

    mivokit::OffscreenPlatformFrame& platform = *window.getPlatformFrame();
    platform.mouseDown(CPoint(65, 85)); // held: the pressed image
    // Saves the panel image as a PNG so it can be looked at when a check fails.
    PngOnFailure dump(platform.getImage());

    // Each of the six pairs of lamps must differ by more than 40.
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            EXPECT_GT(distance(at(152 + 30 * a, 20), at(152 + 30 * b, 20)), 40) << "lamp frames " << a << " and " << b;
        }
    }
    EXPECT_GT(distance(at(20, 85), at(20, 110)), 30) << "pressed and normal push button";
    EXPECT_GT(distance(at(148, 85), at(173, 85)), 30) << "on and off switch";
    EXPECT_GT(at(10 + 60, 20).g - at(10 + 72, 20).g, 20) << "the value bar ends at 60 % of the track";
    // The menu's own colour is sampled at (15, 42), left of the text, and ink is searched for in
    // the text area with a tolerance of 60.
    EXPECT_FALSE(pixelprobe::inkBox(platform.getImage(), {40, 43, 90, 58}, at(15, 42), 60).empty())
        << "the label's text over the menu";

    platform.mouseUp(CPoint(65, 85));
    // The button is released first, and the menu's closed look is sampled at its left end, away
    // from its centred text.
    const Rgba closedLook = at(204, 85);
    platform.click(CPoint(275, 85));
    // The popup must be open before its image is saved with the "-popup" suffix.
    ASSERT_TRUE(platform.isPopupOpen());
    PngOnFailure popupDump(platform.getPopupImage(), "-popup");
    EXPECT_GT(distance(at(204, 85), closedLook), 10) << "the menu shows its clicked image while open";
}

} // namespace
