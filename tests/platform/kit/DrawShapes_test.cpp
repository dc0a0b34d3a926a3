/*
 * Checks what the kit's shape drawing puts on a Cairo image surface: rectangles in each draw
 * style, lines of whole widths, translucent fills, global alpha, clip and offset stacks and a
 * scale factor. Each test draws into a TestImage over the dark kBackground and reads pixels back.
 * Most checks look at the bounding box of everything that differs from the background, or of one
 * exact colour. Parameterised suites pair a style, width or background with the exact pixels it
 * must produce. The ClipAndOffset fixture shares one 40 x 40 image and context across the steps of
 * a test.
 */
#include "CDrawContext.h"

#include "KitTestSupport.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using mivokit::CColor;
using mivokit::CDrawContext;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::DrawStyle;
using kittest::kBackground;
using kittest::rgba;
using pixelprobe::inkBox;
using pixelprobe::pixelNear;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using pixelprobe::TestImage;

namespace {

// Red and blue, each far from kBackground and from each other, so probes with zero tolerance can
// tell frame, fill and background apart.
constexpr CColor kFrame(250, 0, 0);
constexpr CColor kFill(0, 0, 250);
// Used to check that setLineWidth and pushOffset cope with non-finite input.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One pixel to read and the exact colour it must have.
struct Probe {
    int x;
    int y;
    Rgba expected;
};

// A draw style, its test name and the probes that pin its frame and fill pixels.
struct RectStyleCase {
    std::string name;
    DrawStyle style;
    std::vector<Probe> probes;
};

class DrawRectStyle : public testing::TestWithParam<RectStyleCase> {};

// Rectangle (10, 10, 30, 30) with a 2-pixel frame: the frame covers columns and rows 10, 11, 28, 29.
TEST_P(DrawRectStyle, FramesInsideAndFillsTheRect)
{
    TestImage image(40, 40, kBackground);
    PngOnFailure dump(image);
    CDrawContext context(image.surface());
    context.setFrameColor(kFrame);
    context.setFillColor(kFill);
    context.setLineWidth(2);
    context.drawRect(CRect(10, 10, 30, 30), GetParam().style);
    for (const Probe& probe : GetParam().probes) {
        EXPECT_TRUE(pixelNear(image.surface(), probe.x, probe.y, probe.expected, 0));
    }
    // Whatever the style, the ink box is the rect itself: pixel 29 is inked and the box's right
    // and bottom are exclusive, so 30 marks one past it.
    EXPECT_EQ(inkBox(image.surface(), image.bounds(), kBackground), (PixelRect{10, 10, 30, 30}));
}

// Stroked leaves (12, 20) and (20, 27) at the background, since only columns and rows 10, 11, 28
// and 29 are framed. FilledAndStroked draws the frame over the fill, so (11, 20) is frame and (12,
// 20) is fill.
INSTANTIATE_TEST_SUITE_P(
    DrawRect, DrawRectStyle,
    testing::Values(RectStyleCase{"Stroked",
                                  DrawStyle::Stroked,
                                  {{10, 10, rgba(kFrame)},
                                   {11, 20, rgba(kFrame)},
                                   {12, 20, kBackground},
                                   {20, 20, kBackground},
                                   {28, 20, rgba(kFrame)},
                                   {29, 29, rgba(kFrame)},
                                   {20, 27, kBackground}}},
                    RectStyleCase{"Filled",
                                  DrawStyle::Filled,
                                  {{10, 10, rgba(kFill)}, {20, 20, rgba(kFill)}, {29, 29, rgba(kFill)}}},
                    RectStyleCase{"FilledAndStroked",
                                  DrawStyle::FilledAndStroked,
                                  {{10, 10, rgba(kFrame)},
                                   {11, 20, rgba(kFrame)},
                                   {12, 20, rgba(kFill)},
                                   {20, 20, rgba(kFill)},
                                   {28, 20, rgba(kFrame)},
                                   {20, 29, rgba(kFrame)}}}),
    [](const testing::TestParamInfo<RectStyleCase>& info) { return info.param.name; });

// A line width and the exact box of pixels it must cover, with right and bottom exclusive.
struct LineCase {
    std::string name;
    double width;
    PixelRect covered;
};

class DrawLineWidth : public testing::TestWithParam<LineCase> {};

// A horizontal line from pixel (5, 10) to pixel (25, 10): both end pixels are drawn, and a whole
// width covers whole pixels in the frame colour.
TEST_P(DrawLineWidth, CoversWholePixels)
{
    TestImage image(40, 20, kBackground);
    PngOnFailure dump(image);
    CDrawContext context(image.surface());
    context.setFrameColor(kFrame);
    context.setLineWidth(GetParam().width);
    context.drawLine(CPoint(5, 10), CPoint(25, 10));
    const PixelRect ink = inkBox(image.surface(), image.bounds(), kBackground);
    EXPECT_EQ(ink, GetParam().covered);
    // Counting exact frame-colour pixels over the whole box requires every covered pixel to be
    // fully inked, with no partly covered edge row or column.
    const int inFrameColour = pixelprobe::countPixels(
        image.surface(), ink, [](const Rgba& c) { return pixelprobe::near(c, rgba(kFrame), 0); });
    EXPECT_EQ(inFrameColour, ink.width() * ink.height());
}

// Width 1 covers only row 10, columns 5 to 25. Width 2 adds row 9 and column 4. Width 3 covers
// rows 9 to 11 and columns 4 to 26, one extra pixel at each end.
INSTANTIATE_TEST_SUITE_P(DrawLine, DrawLineWidth,
                         testing::Values(LineCase{"One", 1, {5, 10, 26, 11}}, LineCase{"Two", 2, {4, 9, 26, 11}},
                                         LineCase{"Three", 3, {4, 9, 27, 12}}),
                         [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// With no setLineWidth the line is one pixel wide: the box is column 7 alone and rows 3 to 30,
// both end points included.
TEST(DrawLine, VerticalLineOfWidthOne)
{
    TestImage image(20, 40, kBackground);
    CDrawContext context(image.surface());
    context.setFrameColor(kFrame);
    context.drawLine(CPoint(7, 3), CPoint(7, 30));
    EXPECT_EQ(inkBox(image.surface(), image.bounds(), kBackground), (PixelRect{7, 3, 8, 31}));
}

TEST(DrawLine, InvalidWidthsAreIgnored)
{
    TestImage image(10, 10, kBackground);
    CDrawContext context(image.surface());
    context.setLineWidth(3);
    context.setLineWidth(-1);
    context.setLineWidth(kNaN);
    // Both -1 and NaN are dropped, so the width set before them stays.
    EXPECT_EQ(context.getLineWidth(), 3);
}

struct BlendCase {
    std::string name;
    Rgba background;
};

class TranslucentFill : public testing::TestWithParam<BlendCase> {};

// The grey overlay of disabled controls, (120, 120, 120, 198), over known colours gives
// c = 120 * a + background * (1 - a) per channel with a = 198 / 255.
TEST_P(TranslucentFill, BlendsOverTheBackground)
{
    const Rgba under = GetParam().background;
    TestImage image(10, 10, under);
    PngOnFailure dump(image);
    CDrawContext context(image.surface());
    context.setFillColor(CColor(120, 120, 120, 198));
    context.drawRect(CRect(0, 0, 10, 10), DrawStyle::Filled);

    // Example over black: a is about 0.776, so each channel is lround(93.18) = 93; over white it
    // is lround(93.18 + 57) = 150. The tolerance of 1 allows for the surface rounding differently.
    // Alpha is expected at 255 because the background is opaque.
    const double a = 198.0 / 255.0;
    auto blend = [a](int channel) { return static_cast<int>(std::lround(120 * a + channel * (1 - a))); };
    const Rgba expected{blend(under.r), blend(under.g), blend(under.b), 255};
    EXPECT_TRUE(pixelNear(image.surface(), 5, 5, expected, 1));
}

INSTANTIATE_TEST_SUITE_P(DrawRect, TranslucentFill,
                         testing::Values(BlendCase{"OverBlack", {0, 0, 0, 255}}, BlendCase{"OverWhite", {255, 255, 255, 255}},
                                         BlendCase{"OverRed", {255, 0, 0, 255}},
                                         BlendCase{"OverValueBarGreen", {30, 255, 176, 255}},
                                         BlendCase{"OverTextGrey", {214, 214, 214, 255}}),
                         [](const testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

TEST(GlobalAlpha, ScalesTheAlphaOfEverythingDrawn)
{
    TestImage image(10, 10, {0, 0, 0, 255});
    CDrawContext context(image.surface());
    context.setGlobalAlpha(0.5f);
    context.setFillColor(mivokit::kWhiteCColor);
    context.drawRect(CRect(0, 0, 10, 10), DrawStyle::Filled);
    // White at global alpha 0.5 over black gives 127.5 per channel, within 1 of 128.
    EXPECT_TRUE(pixelNear(image.surface(), 3, 3, {128, 128, 128, 255}, 1));

    // After a NaN global alpha the red fill must leave the pixel as it was. Had the 0.5 been kept,
    // red at half over the grey would give about (192, 64, 64).
    context.setGlobalAlpha(std::numeric_limits<float>::quiet_NaN());
    context.setFillColor(CColor(255, 0, 0));
    context.drawRect(CRect(0, 0, 10, 10), DrawStyle::Filled);
    EXPECT_TRUE(pixelNear(image.surface(), 3, 3, {128, 128, 128, 255}, 1));
}

// One 40 x 40 image and a context over it, with helpers to fill a rect in a colour and to find the
// box of pixels in exactly that colour.
class ClipAndOffset : public testing::Test {
protected:
    ClipAndOffset() : image_(40, 40, kBackground), context_(image_.surface()) {}

    void fill(const CRect& rect, const CColor& colour)
    {
        context_.setFillColor(colour);
        context_.drawRect(rect, DrawStyle::Filled);
    }
    PixelRect colourBox(const CColor& colour)
    {
        return pixelprobe::colourBox(image_.surface(), image_.bounds(), rgba(colour));
    }

    TestImage image_;
    CDrawContext context_;
};

TEST_F(ClipAndOffset, NestedClipsIntersectAndPopInOrder)
{
    PngOnFailure dump(image_);
    const CColor inner(200, 0, 0), outer(0, 200, 0), unclipped(0, 0, 200);

    // The second clip is intersected with the first: (10, 10, 30, 30) and (20, 0, 40, 40) leave
    // (20, 10, 30, 30).
    context_.pushClip(CRect(10, 10, 30, 30));
    context_.pushClip(CRect(20, 0, 40, 40));
    EXPECT_EQ(context_.getClipRect(), CRect(20, 10, 30, 30));
    fill(CRect(0, 0, 40, 40), inner);
    context_.popClip();
    EXPECT_EQ(context_.getClipRect(), CRect(10, 10, 30, 30));
    // Columns 0 to 14 clipped to (10, 10, 30, 30) leave (10, 10, 15, 30). This does not overlap
    // the inner colour, so each colourBox sees one fill alone.
    fill(CRect(0, 0, 15, 40), outer);
    context_.popClip();
    EXPECT_EQ(context_.getClipRect(), CRect(0, 0, 40, 40));
    // With both clips popped the clip is the whole image again, so this corner fill is not cut.
    fill(CRect(35, 35, 40, 40), unclipped);

    EXPECT_EQ(colourBox(inner), (PixelRect{20, 10, 30, 30}));
    EXPECT_EQ(colourBox(outer), (PixelRect{10, 10, 15, 30}));
    EXPECT_EQ(colourBox(unclipped), (PixelRect{35, 35, 40, 40}));
}

TEST_F(ClipAndOffset, AnOffsetMovesDrawingAndClipsTogether)
{
    PngOnFailure dump(image_);
    const CColor colour(200, 200, 0);
    context_.pushOffset(CPoint(5, 7));
    // The clip is given and reported in offset coordinates, while the filled pixels land shifted
    // by (5, 7): (0, 0, 10, 10) becomes device box (5, 7, 15, 17).
    context_.pushClip(CRect(0, 0, 10, 10));
    EXPECT_EQ(context_.getClipRect(), CRect(0, 0, 10, 10));
    fill(CRect(-100, -100, 100, 100), colour);
    context_.popClip();
    context_.popOffset();
    EXPECT_EQ(colourBox(colour), (PixelRect{5, 7, 15, 17}));
    EXPECT_EQ(context_.getClipRect(), CRect(0, 0, 40, 40));
}

// Cairo refuses a non-finite transformation by stopping every later drawing of the context.
TEST_F(ClipAndOffset, ANonFiniteOffsetLeavesTheContextUsable)
{
    const CColor first(200, 0, 200), second(0, 200, 200);
    context_.pushOffset(CPoint(kNaN, 3));
    // The box at (0, 0, 4, 4) shows the whole offset is dropped, including its finite y of 3.
    fill(CRect(0, 0, 4, 4), first);
    context_.popOffset();
    fill(CRect(30, 30, 34, 34), second);
    EXPECT_EQ(colourBox(first), (PixelRect{0, 0, 4, 4}));
    EXPECT_EQ(colourBox(second), (PixelRect{30, 30, 34, 34}));
    // The Cairo context must end with no error status, so drawing after the pop still works.
    EXPECT_EQ(cairo_status(context_.getCairo()), CAIRO_STATUS_SUCCESS);
}

TEST(ScaleFactor, KitPixelsBecomeDevicePixelsTimesTheFactor)
{
    TestImage image(40, 40, kBackground);
    // With a factor of 2, the rect (5, 5, 10, 12) fills device pixels (10, 10, 20, 24). The clip
    // is reported in kit pixels: 40 / 2 = 20 each way.
    CDrawContext context(image.surface(), 2.0);
    context.setFillColor(kFill);
    context.drawRect(CRect(5, 5, 10, 12), DrawStyle::Filled);
    EXPECT_EQ(inkBox(image.surface(), image.bounds(), kBackground), (PixelRect{10, 10, 20, 24}));
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 20, 20));
}

} // namespace
