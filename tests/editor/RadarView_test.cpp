/*
 * Tests the radar view through the helpers in RadarTestSupport.h: two radars drawing text side by
 * side, a radar shown inside a frame on an offscreen window, and a radar built in a child process
 * where EGL finds no driver. Pictures are compared pixel for pixel through pixelsOf, or located by
 * the bounding box of ink or of one colour. The frame fixture opens its frame on the window before
 * a test body makes a radar, and its destructor drops the radar before closing and releasing the
 * frame.
 */
#include "BKVuRadar.h"
#include "CFrame.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include "PixelProbe.h"
#include "RadarTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using radartest::drawTextAt;
using radartest::imageOf;
using radartest::inkOf;
using radartest::makeRadar;

namespace {

// Reads exactly kWidth x kHeight pixels (445 x 151 = 67195 entries), row by row with the top row
// first, so two whole pictures can be compared with one equality.
std::vector<Rgba> pixelsOf(cairo_surface_t* image)
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < radartest::kHeight; ++y) {
        for (int x = 0; x < radartest::kWidth; ++x) {
            pixels.push_back(pixelprobe::pixelAt(image, x, y));
        }
    }
    return pixels;
}

// Each radar has its own context and its own glyph lists: drawing in one, or destroying it,
// leaves the other's text as it was.
TEST(RadarView, TwoRadarsDrawTheirOwnTextAndOneOutlivesTheOther)
{
    // Other tests may leave radars alive, so only the change in the count is checked.
    const int before = BKVuRadar::getLiveRadarCount();
    auto first = makeRadar();
    auto second = makeRadar();
    EXPECT_EQ(BKVuRadar::getLiveRadarCount(), before + 2);

    drawTextAt(*second, "-14.2", BKVuRadar::kAlignRight, 300, 100, 1);
    ASSERT_NE(imageOf(*second), nullptr);
    // The second radar's picture, taken before the first radar draws, to show later that neither
    // drawing in the first nor destroying it changes the second.
    const std::vector<Rgba> secondBefore = pixelsOf(imageOf(*second));
    const PixelRect secondInk = inkOf(imageOf(*second));
    EXPECT_NEAR(secondInk.right, 300, 1);

    drawTextAt(*first, "Stereo", BKVuRadar::kAlignLeft, 20, 40, 2);
    ASSERT_NE(imageOf(*first), nullptr);
    EXPECT_NEAR(inkOf(imageOf(*first)).left, 20, 1);
    EXPECT_EQ(pixelsOf(imageOf(*second)), secondBefore) << "the second radar's image was touched";

    // Destroying the first radar must leave the second's glyphs intact: the same text redrawn
    // gives the identical picture.
    first.reset();
    EXPECT_EQ(BKVuRadar::getLiveRadarCount(), before + 1);
    drawTextAt(*second, "-14.2", BKVuRadar::kAlignRight, 300, 100, 1);
    PngOnFailure png(imageOf(*second));
    EXPECT_EQ(pixelsOf(imageOf(*second)), secondBefore) << "the second radar's glyphs changed";
}

constexpr Rgba kFrameBackground{20, 40, 60, 255};

class RadarInFrame : public testing::Test {
protected:
    RadarInFrame()
    {
        // The frame, 460 x 200, is larger than the radar's place from (5, 30) to (450, 181), so
        // the background colour surrounds the radar.
        frame = new mivokit::CFrame(mivokit::CRect(0, 0, 460, 200));
        frame->setBackgroundColor({20, 40, 60, 255});
        EXPECT_TRUE(frame->open(window.getHandle()));
    }
    ~RadarInFrame() override
    {
        radar.reset();
        frame->close();
        frame->forget();
    }

    cairo_surface_t* frameImage() { return window.getPlatformFrame()->getImage(); }

    mivokit::OffscreenWindow window;
    mivokit::CFrame* frame = nullptr;
    std::unique_ptr<BKVuRadar> radar;
};

// The radar's place in the frame: hidden at first, then black, then its picture; gone with the
// radar.
TEST_F(RadarInFrame, ShowsItsPictureAtItsPlaceOnlyWhileVisible)
{
    radar = makeRadar(frame);
    ASSERT_EQ(frame->getNbViews(), 1u);
    PngOnFailure png(frameImage());
    // The radar's rectangle as makeRadar places it, as left, top, right, bottom: 5 + 445 = 450 and
    // 30 + 151 = 181.
    const PixelRect place{5, 30, 450, 181};
    EXPECT_TRUE(pixelprobe::colourBox(frameImage(), place, kFrameBackground).width() == place.width())
        << "hidden at first";

    radar->setVisible(true);
    // Once visible, the black pixels in the whole frame form exactly the radar's place.
    EXPECT_EQ(pixelprobe::colourBox(frameImage(), {0, 0, 460, 200}, {0, 0, 0, 255}), place);
    {
        drawTextAt(*radar, "LUFS", BKVuRadar::kAlignLeft, 100, 50, 2);
        PngOnFailure visible(frameImage(), "_visible");
        const PixelRect ink = inkOf(frameImage(), place);
        // Text drawn at radar column 100 with its baseline 50 pixels down lands at frame column
        // 105 and ink bottom 80, the radar's offset (5, 30) added.
        EXPECT_NEAR(ink.left, 5 + 100, 1);
        EXPECT_NEAR(ink.bottom, 30 + 50, 1);
    }

    radar->setVisible(false);
    EXPECT_TRUE(pixelprobe::inkBox(frameImage(), place, kFrameBackground).empty());

    // Made visible again and then destroyed, the radar leaves its view list and only background
    // remains at its place.
    radar->setVisible(true);
    radar.reset();
    EXPECT_EQ(frame->getNbViews(), 0u);
    EXPECT_TRUE(pixelprobe::inkBox(frameImage(), place, kFrameBackground).empty());
}

// Without OpenGL (here: no EGL driver at all) the radar keeps its state and draws nothing, with
// nothing printed. Run in a process of its own, since EGL reads its drivers once per process.
TEST(RadarViewDeathTest, WithoutOpenGlTheRadarKeepsItsStateAndDrawsNothing)
{
    // The threadsafe style runs the child as a fresh run of the test binary, so the environment
    // change below reaches EGL before anything in that process loads a driver, and only in that
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if there is no context and no built font, and after every call
    // the summary value is still readable as "-23.0" and the processed side's write position is 0;
    // "^$" also requires the child to print nothing to stderr.
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl-vendor.json", 1);
            auto radar = makeRadar();
            bool ok = radar->getView()->getContext() == nullptr && !radar->getFont(1).isBuilt();
            radar->setVisible(true);
            radar->setSummary(BKVuRadar::kSourceSide, std::array<float, BKVuRadar::kSummaryValueCount>{-23.0f});
            radar->setHistories({nullptr, 10}, {nullptr, 20}, 0.0f, radartest::kStartTicks);
            radar->clearAll();
            radar->drawText("-23.0", BKVuRadar::kAlignRight, 0, 0.0f, 0.0f, 1);
            radar->swapBuffers();
            ok = ok && radar->getView()->getImage() == nullptr && radar->isValid(BKVuRadar::kSourceSide) &&
                 radar->getValueText(BKVuRadar::kSourceSide, BKVuRadar::kIntReadout) == "-23.0" &&
                 radar->getWritePosition(BKVuRadar::kProcessedSide) == 0;
            radar.reset();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^$");
}

} // namespace
