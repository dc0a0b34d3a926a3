/*
 * Checks the radar's text path against FreeType and checks that GlyphRasterizer turns FreeType
 * bitmaps into RGBA glyph images. A text is drawn with drawTextAt into a fresh radar, read back as
 * a cairo image with imageOf, and measured with inkOf or countPixels. The parameterised suites
 * cover each font's size and colour, the three alignments, and inputs that must draw nothing.
 * Separate tests cover a text clipped at the left edge, the rasterizer's 65-level alpha
 * quantisation, and its empty results. PngOnFailure is kept alive over each image so that a
 * failing test can dump the picture.
 */
#include "BKVuRadar.h"
#include "GlyphRasterizer.h"

#include "PixelProbe.h"
#include "RadarTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

using pixelprobe::countPixels;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using radartest::arialFile;
using radartest::drawTextAt;
using radartest::freeTypeGlyph;
using radartest::imageOf;
using radartest::inkOf;
using radartest::makeRadar;

namespace {

// One row per radar font index: the FreeType size its advances must match, whether the bold Arial
// file is used, and the exact colour of its fully covered pixels.
struct FontCase {
    std::string name;
    int font;
    int pixelSize; // base size x 151 / 356, whole pixels
    bool bold;
    Rgba colour;
};

// Fonts 0 to 7; DrawsNothing treats 8 as the first index past these.
const FontCase kFontCases[] = {
    {"Font0", 0, 15, false, {222, 232, 242, 255}}, {"Font1", 1, 15, true, {222, 232, 242, 255}},
    {"Font2", 2, 10, true, {128, 128, 128, 255}},  {"Font3", 3, 15, true, {128, 128, 128, 255}},
    {"Font4", 4, 30, false, {222, 232, 242, 255}}, {"Font5", 5, 30, false, {222, 232, 242, 255}},
    {"Font6", 6, 20, false, {128, 128, 128, 255}}, {"Font7", 7, 30, false, {128, 128, 128, 255}},
};

// The member initialiser builds a new radar for each parameter, so no GL state or drawing carries
// over between fonts.
class RadarFont : public testing::TestWithParam<FontCase> {
protected:
    std::unique_ptr<BKVuRadar> radar = makeRadar();
};

TEST_P(RadarFont, AdvancesAreFreeTypesAtTheScaledSize)
{
    const FontCase& c = GetParam();
    // The size is checked first, so that a wrong scale fails here and not as a run of mismatched
    // advances.
    EXPECT_EQ(BKVuRadar::fontPixelSize(c.font, radartest::kHeight), c.pixelSize);
    const std::string file = arialFile(c.bold);
    // The space is included because it has an advance but no ink.
    for (const char character : std::string("0-9.ILUTPMaxSt ")) {
        const radartest::FreeTypeGlyph glyph = freeTypeGlyph(file, c.pixelSize, character);
        ASSERT_TRUE(glyph.loaded) << file;
        // The cast keeps characters above 127 from becoming negative indices.
        EXPECT_EQ(radar->getFont(c.font).getAdvance(static_cast<unsigned char>(character)), glyph.advance)
            << "'" << character << "'";
    }
    // The width must be the plain sum of the five advances, which rules out kerning or extra
    // spacing.
    EXPECT_EQ(radar->getFont(c.font).getTextWidth("-23.0"),
              freeTypeGlyph(file, c.pixelSize, '-').advance + freeTypeGlyph(file, c.pixelSize, '2').advance +
                  freeTypeGlyph(file, c.pixelSize, '3').advance + freeTypeGlyph(file, c.pixelSize, '.').advance +
                  freeTypeGlyph(file, c.pixelSize, '0').advance);
}

// The full-coverage pixels of a glyph are the font's colour; the others blend it over black, so no
// channel is ever brighter. Texturing and a replacing blend are left on to show that they do not
// change the glyphs.
TEST_P(RadarFont, DrawsInTheFontsColourWhateverTheCallerLeftOn)
{
    const FontCase& c = GetParam();
    // The context must be current so that the glEnable and glBlendFunc calls below change the
    // radar's own GL state.
    ASSERT_TRUE(radar->getView()->makeContextCurrent());
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);
    drawTextAt(*radar, "IL8", BKVuRadar::kAlignLeft, 40, 100, c.font);
    cairo_surface_t* image = imageOf(*radar);
    ASSERT_NE(image, nullptr);
    PngOnFailure png(image);

    // Exact equality: only pixels at full coverage can match.
    const int full = countPixels(image, radartest::wholeImage(), [&](const Rgba& p) { return p == c.colour; });
    EXPECT_GE(full, 5) << "hinted stems and bars of I, L and 8 cover whole pixels";
    const int brighter = countPixels(image, radartest::wholeImage(), [&](const Rgba& p) {
        return p.r > c.colour.r || p.g > c.colour.g || p.b > c.colour.b;
    });
    // Any brighter channel would mean that the texture or blend state leaked into how the glyphs
    // are drawn.
    EXPECT_EQ(brighter, 0);
}

// The name field becomes the test name, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(BKVuRadar, RadarFont, testing::ValuesIn(kFontCases),
                         [](const testing::TestParamInfo<FontCase>& info) { return info.param.name; });

struct AlignCase {
    std::string name;
    int align;
};

class TextAlignment : public testing::TestWithParam<AlignCase> {
protected:
    std::unique_ptr<BKVuRadar> radar = makeRadar();
};

// The readout values are drawn right-aligned, the channel text centred and the rest from the left:
// by the glyphs' advances, the ink of a text in font 1 starts, is centred or ends at x within a
// pixel (a glyph's side bearing is below a pixel at this size).
TEST_P(TextAlignment, PlacesTheInkAtX)
{
    constexpr int x = 200;
    drawTextAt(*radar, "-23.0", GetParam().align, x, 60, 1);
    cairo_surface_t* image = imageOf(*radar);
    ASSERT_NE(image, nullptr);
    PngOnFailure png(image);
    const PixelRect ink = inkOf(image);
    ASSERT_FALSE(ink.empty());
    // 60 is the y that drawTextAt was given.
    EXPECT_NEAR(ink.bottom, 60, 1) << "the baseline: nothing in -23.0 descends below it";
    const int width = radar->getFont(1).getTextWidth("-23.0");
    // A tolerance of 2 allows a side bearing at each end of the text.
    EXPECT_NEAR(ink.width(), width, 2);
    switch (GetParam().align) {
    case BKVuRadar::kAlignLeft:
        EXPECT_NEAR(ink.left, x, 1);
        break;
    case BKVuRadar::kAlignCentre:
        EXPECT_NEAR(ink.centreX(), x, 1);
        break;
    // Reached only by kAlignRight among the instantiated cases.
    default:
        EXPECT_NEAR(ink.right, x, 1);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(BKVuRadar, TextAlignment,
                         testing::Values(AlignCase{"Left", BKVuRadar::kAlignLeft},
                                         AlignCase{"Centre", BKVuRadar::kAlignCentre},
                                         AlignCase{"Right", BKVuRadar::kAlignRight}),
                         [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

struct NothingCase {
    std::string name;
    std::string text;
    int font;
};

// There is no fixture member, because each case builds its own radar.
class DrawsNothing : public testing::TestWithParam<NothingCase> {};

TEST_P(DrawsNothing, LeavesThePictureBlack)
{
    auto radar = makeRadar();
    drawTextAt(*radar, GetParam().text, BKVuRadar::kAlignLeft, 100, 60, GetParam().font);
    cairo_surface_t* image = imageOf(*radar);
    ASSERT_NE(image, nullptr);
    PngOnFailure png(image);
    EXPECT_TRUE(inkOf(image).empty()) << inkOf(image);
}

// Fonts 8 and -1 lie outside indices 0 to 7.
INSTANTIATE_TEST_SUITE_P(BKVuRadar, DrawsNothing,
                         testing::Values(NothingCase{"EmptyText", "", 1}, NothingCase{"FontAboveTheLast", "12.0", 8},
                                         NothingCase{"NegativeFont", "12.0", -1}),
                         [](const testing::TestParamInfo<NothingCase>& info) { return info.param.name; });

// A text that starts left of the picture still shows the part inside it: the alignment moves the
// raster position from a valid point instead of setting it outside the picture.
TEST(BKVuRadarText, ATextStartingLeftOfThePictureShowsItsVisiblePart)
{
    auto radar = makeRadar();
    const std::string text = "-1234567.8";
    // A width over 30 guarantees that right-aligning at x = 30 puts the start of the text left of
    // x = 0.
    ASSERT_GT(radar->getFont(1).getTextWidth(text), 30);
    drawTextAt(*radar, text, BKVuRadar::kAlignRight, 30, 60, 1);
    cairo_surface_t* image = imageOf(*radar);
    ASSERT_NE(image, nullptr);
    PngOnFailure png(image);
    const PixelRect ink = inkOf(image);
    // A left edge of 0 shows that the text is clipped rather than dropped.
    EXPECT_EQ(ink.left, 0);
    EXPECT_NEAR(ink.right, 30, 1);
}

TEST(GlyphRasterizer, QuantisesFreeTypesCoverageTo65LevelsBottomRowFirst)
{
    const std::string file = arialFile(true);
    const radartest::FreeTypeGlyph reference = freeTypeGlyph(file, 15, '8');
    ASSERT_TRUE(reference.loaded);
    const GlyphRasterizer rasterizer(file, 15);
    ASSERT_TRUE(rasterizer.isLoaded());
    // Distinct channel values let the test catch swapped channels.
    const GlyphImage glyph = rasterizer.render('8', {10, 20, 30, 255});

    ASSERT_EQ(glyph.width, reference.width);
    ASSERT_EQ(glyph.height, reference.rows);
    EXPECT_EQ(glyph.left, reference.left);
    EXPECT_EQ(glyph.top, reference.top);
    EXPECT_EQ(glyph.advance, reference.advance);
    int partial = 0;
    for (int row = 0; row < glyph.height; ++row) {
        for (int x = 0; x < glyph.width; ++x) {
            // Pixels are four bytes each (R, G, B, A), laid out row by row, glyph.width pixels per
            // row.
            const std::uint8_t* pixel = &glyph.rgba[static_cast<std::size_t>((row * glyph.width + x) * 4)];
            ASSERT_EQ(pixel[0], 10);
            ASSERT_EQ(pixel[1], 20);
            ASSERT_EQ(pixel[2], 30);
            // Row 0 is FreeType's bottom row. 65 levels: coverage c becomes round(c x 64 / 255),
            // alpha 4 per level, and 255 for the full level.
            const int coverage = reference.coverage[static_cast<std::size_t>((glyph.height - 1 - row) * glyph.width + x)];
            // For example, coverage 128 gives 128 × 64 / 255 = 32.1, which rounds to 32, so alpha
            // is 128. Coverage 255 gives level 64, which maps to 255 because 4 × 64 = 256 would
            // not fit in a byte.
            const int level = static_cast<int>(coverage * 64.0 / 255.0 + 0.5);
            ASSERT_EQ(pixel[3], level == 64 ? 255 : 4 * level) << "coverage " << coverage;
            partial += (pixel[3] != 0 && pixel[3] != 255) ? 1 : 0;
        }
    }
    // At least one pixel must be partly covered, so a bitmap that is only on or off would fail.
    EXPECT_GT(partial, 0) << "antialiased";
}

TEST(GlyphRasterizer, GivesEmptyGlyphsWithoutAFontOrAGlyph)
{
    // A font file that fails to load must still let render run and return advance 0.
    const GlyphRasterizer missing("/nonexistent/font.ttf", 15);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.render('8', {255, 255, 255, 255}).advance, 0);

    const GlyphRasterizer font(arialFile(false), 15);
    // Control character 0x01 gets no advance and no pixels; a space gets an advance but no pixels.
    const GlyphImage control = font.render(0x01, {255, 255, 255, 255});
    EXPECT_EQ(control.advance, 0);
    EXPECT_TRUE(control.rgba.empty());
    const GlyphImage space = font.render(' ', {255, 255, 255, 255});
    EXPECT_GT(space.advance, 0);
    EXPECT_TRUE(space.rgba.empty());
}

} // namespace
