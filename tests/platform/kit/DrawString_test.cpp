/*
 * Tests the kit's text drawing and measuring against Arial as fontconfig resolves it: alignment in
 * a rect, antialiased and plain ink, pixel sizes, widths, line heights, clipping, undrawable sizes
 * and invalid UTF-8. Expected sizes come from the face's own metrics, read with FreeType apart
 * from the drawing path. They are scaled from font units to pixels by size / units per em.
 * DrawStringTest gives each test a 200 x 40 image and a context set to the text colour and Arial
 * at 11 px; tests needing another size call setFontSize before drawing. The last suite checks
 * toValidUtf8 on its own, with no drawing.
 */
#include "CDrawContext.h"
#include "CFontDesc.h"
#include "Utf8Text.h"

#include "FontconfigFile.h"
#include "KitTestSupport.h"
#include "PixelProbe.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

using mivokit::CColor;
using mivokit::CDrawContext;
using mivokit::CFontDesc;
using mivokit::CRect;
using mivokit::TextAlign;
using kittest::kBackground;
using pixelprobe::inkBox;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using pixelprobe::TestImage;

namespace {

// A light grey far from kBackground, so ink and antialiased edges can be told apart by distance.
constexpr CColor kTextColour(214, 214, 214, 255);

// The outline metrics of one character of the face fontconfig gives for "Arial", read with
// FreeType in font units, independently of Pango and Cairo.
struct GlyphMetrics {
    double height = 0;  // ink height, font units
    double advance = 0; // advance width, font units
    double unitsPerEm = 0;
};

// Each step of the && chain runs only if the one before succeeded. The handles start null, so the
// cleanup below frees just what was made. On any failure, including an empty file path, all three
// fields stay 0, which is why callers assert unitsPerEm > 0 before dividing. FT_LOAD_NO_SCALE
// keeps the metrics in font units, independent of any size.
GlyphMetrics arialGlyph(char character)
{
    const std::string file = fonttest::fontconfigFile("Arial");
    GlyphMetrics metrics;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!file.empty() && FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
        FT_Load_Char(face, static_cast<FT_ULong>(character), FT_LOAD_NO_SCALE) == 0) {
        metrics = {static_cast<double>(face->glyph->metrics.height), static_cast<double>(face->glyph->metrics.horiAdvance),
                   static_cast<double>(face->units_per_EM)};
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
    }
    return metrics;
}

// The face's ascender and descender (as a positive depth), in em.
std::pair<double, double> arialAscentAndDescent()
{
    const std::string file = fonttest::fontconfigFile("Arial");
    std::pair<double, double> extent{0, 0};
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!file.empty() && FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
        face->units_per_EM > 0) {
        // FreeType gives the descender as a negative value, so it is negated here to a depth. The
        // units_per_EM check keeps the division away from zero, and any failure leaves {0, 0}.
        extent = {static_cast<double>(face->ascender) / face->units_per_EM,
                  -static_cast<double>(face->descender) / face->units_per_EM};
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
    }
    return extent;
}

// A 200 x 40 image with a drawing context over it, the text colour and Arial at 11 px.
class DrawStringTest : public testing::Test {
protected:
    DrawStringTest() : image_(200, 40, kBackground), context_(image_.surface())
    {
        context_.setFontColor(kTextColour);
        setFontSize(11);
    }

    // Replaces the context's font with Arial at the given pixel size and style. The constructor
    // uses it, and so do tests that change size.
    void setFontSize(double pixels, std::int32_t style = mivokit::kNormalFace)
    {
        auto font = mivokit::makeOwned<CFontDesc>("Arial", pixels, style);
        context_.setFont(font.get());
    }

    TestImage image_;
    CDrawContext context_;
};

struct AlignCase {
    std::string name;
    TextAlign align;
};

class DrawStringAlignment : public DrawStringTest, public testing::WithParamInterface<AlignCase> {};

// The digit 0 has equal side bearings, so its ink sits where its advance box is placed.
TEST_P(DrawStringAlignment, InkLiesAtTheRequestedSideOfItsRect)
{
    PngOnFailure dump(image_);
    const CRect rect(20, 5, 180, 35);
    context_.drawString("000", rect, GetParam().align);
    const PixelRect ink = inkBox(image_.surface(), image_.bounds(), kBackground);
    ASSERT_FALSE(ink.empty());

    // The ink must stay inside the rect. For every alignment it must be centred vertically on (5 +
    // 35) / 2 = 20, within 2 px.
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 180);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 35);
    EXPECT_NEAR(ink.centreY(), 20, 2.0) << ink;
    switch (GetParam().align) {
    case TextAlign::Left:
        EXPECT_LE(ink.left - 20, 2) << ink;
        break;
    case TextAlign::Centre:
        // Centred ink sits on (20 + 180) / 2 = 100 within 1 px. Left and right ink must lie within
        // 2 px of their edge.
        EXPECT_NEAR(ink.centreX(), 100, 1.0) << ink;
        break;
    case TextAlign::Right:
        EXPECT_LE(180 - ink.right, 2) << ink;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(DrawString, DrawStringAlignment,
                         testing::Values(AlignCase{"Left", TextAlign::Left}, AlignCase{"Centre", TextAlign::Centre},
                                         AlignCase{"Right", TextAlign::Right}),
                         [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

// Distance of a probed colour from the text colour and from the background.
bool isTextColour(const Rgba& c)
{
    return pixelprobe::near(c, kittest::rgba(kTextColour), 2);
}
// True for antialiased edge pixels: more than 20 away from both the text colour and the
// background. isTextColour, in contrast, accepts only colours within 2 of the text colour.
bool isBetween(const Rgba& c)
{
    return !pixelprobe::near(c, kittest::rgba(kTextColour), 20) && !pixelprobe::near(c, kBackground, 20);
}

TEST_F(DrawStringTest, AntialiasedInkHasTheFontColourAndGreyEdges)
{
    PngOnFailure dump(image_);
    setFontSize(24);
    context_.drawString("HE", CRect(0, 0, 200, 40), TextAlign::Centre, true);
    // At 24 px, more than 20 pixels in the full text colour and more than 5 in between show both
    // solid ink and blended edges.
    EXPECT_GT(pixelprobe::countPixels(image_.surface(), image_.bounds(), isTextColour), 20);
    EXPECT_GT(pixelprobe::countPixels(image_.surface(), image_.bounds(), isBetween), 5);
}

TEST_F(DrawStringTest, WithoutAntialiasingEveryInkPixelHasTheFontColour)
{
    PngOnFailure dump(image_);
    setFontSize(24);
    context_.drawString("HE0", CRect(0, 0, 200, 40), TextAlign::Centre, false);
    const int ink = pixelprobe::countPixels(image_.surface(), image_.bounds(),
                                            [](const Rgba& c) { return !pixelprobe::near(c, kBackground, 0); });
    EXPECT_GT(ink, 20);
    // Every pixel that differs from the background at all must be within 2 of the text colour, so
    // no blended edge pixel is left.
    EXPECT_EQ(pixelprobe::countPixels(image_.surface(), image_.bounds(), isTextColour), ink);
}

// Kit sizes are pixels. At 11 px the digit is about 8 px high; had the size been taken as 11 points
// (14.7 px at 96 dpi) it would be nearly 11 px.
TEST_F(DrawStringTest, ElevenPixelDigitHasTheFontsDigitHeightAtElevenPixels)
{
    PngOnFailure dump(image_);
    const GlyphMetrics zero = arialGlyph('0');
    ASSERT_GT(zero.unitsPerEm, 0);
    // Ink height in em times 11 px. The point-sized figure scales by a further 96 / 72, so an 8 px
    // digit would be about 10.7 px; that must fail the second check, which needs less than 9.2.
    const double expectedPixels = zero.height / zero.unitsPerEm * 11;
    const double pointSizedPixels = zero.height / zero.unitsPerEm * 11 * 96 / 72;

    context_.drawString("0", CRect(0, 0, 200, 40));
    // Edge rows count when at least a quarter covered.
    const PixelRect ink = inkBox(image_.surface(), image_.bounds(), kBackground, 50);
    EXPECT_NEAR(ink.height(), expectedPixels, 1.0) << ink;
    EXPECT_LT(ink.height(), pointSizedPixels - 1.5) << ink;
}

TEST_F(DrawStringTest, WidthIsTheFontsAdvanceInPixels)
{
    const GlyphMetrics zero = arialGlyph('0');
    ASSERT_GT(zero.unitsPerEm, 0);
    const double advance = zero.advance / zero.unitsPerEm * 11;
    // Advances may be rounded to whole pixels.
    EXPECT_NEAR(context_.getStringWidth("0"), advance, 0.5);
    // Four advances may each be off by up to 0.5 after rounding, so the tolerance grows to 2.0. An
    // empty string measures exactly 0.
    EXPECT_NEAR(context_.getStringWidth("0000"), 4 * advance, 2.0);
    EXPECT_EQ(context_.getStringWidth(""), 0);
}

// A line is the face's ascender and descender high, at every size; an undrawable size has none.
TEST_F(DrawStringTest, LineHeightIsTheFontsAscentAndDescentInPixels)
{
    const auto [ascent, descent] = arialAscentAndDescent();
    ASSERT_GT(ascent, 0);
    for (const double pixels : {11.0, 9.0, 22.0}) {
        setFontSize(pixels);
        EXPECT_NEAR(context_.getLineHeight(), (ascent + descent) * pixels, 1.0) << pixels;
    }
    // A size of 0 cannot be drawn, so the line height is 0 rather than scaled.
    setFontSize(0);
    EXPECT_EQ(context_.getLineHeight(), 0);
}

TEST_F(DrawStringTest, TextIsClippedToItsRect)
{
    PngOnFailure dump(image_);
    const CRect rect(50, 10, 80, 30);
    // The label is much wider than the 30 px rect, so unclipped ink would pass column 80. Only the
    // horizontal bounds are checked.
    context_.drawString("Analyze & Process", rect, TextAlign::Left);
    const PixelRect ink = inkBox(image_.surface(), image_.bounds(), kBackground);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 80);
}

struct SizeCase {
    std::string name;
    double pixels;
};

class UndrawableFontSize : public DrawStringTest, public testing::WithParamInterface<SizeCase> {};

// Zero, negative, NaN and infinite sizes all leave the image untouched and measure width 0.
TEST_P(UndrawableFontSize, DrawsNothingAndMeasuresZero)
{
    setFontSize(GetParam().pixels);
    context_.drawString("Source", CRect(0, 0, 200, 40));
    EXPECT_TRUE(inkBox(image_.surface(), image_.bounds(), kBackground).empty());
    EXPECT_EQ(context_.getStringWidth("Source"), 0);
}

INSTANTIATE_TEST_SUITE_P(DrawString, UndrawableFontSize,
                         testing::Values(SizeCase{"Zero", 0.0}, SizeCase{"Negative", -11.0},
                                         SizeCase{"NaN", std::numeric_limits<double>::quiet_NaN()},
                                         SizeCase{"Infinite", std::numeric_limits<double>::infinity()}),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

struct InvalidTextCase {
    std::string name;
    std::string text;
};

class InvalidUtf8Text : public DrawStringTest, public testing::WithParamInterface<InvalidTextCase> {};

// Every invalid case must still yield some ink and a positive width, so bad bytes are drawn as
// something rather than dropped or ending the string.
TEST_P(InvalidUtf8Text, DrawsWithoutThrowing)
{
    PngOnFailure dump(image_);
    EXPECT_NO_THROW(context_.drawString(GetParam().text, CRect(0, 0, 200, 40)));
    EXPECT_FALSE(inkBox(image_.surface(), image_.bounds(), kBackground).empty());
    EXPECT_GT(context_.getStringWidth(GetParam().text), 0);
}

INSTANTIATE_TEST_SUITE_P(
    DrawString, InvalidUtf8Text,
    testing::Values(InvalidTextCase{"LoneFF", "\xFF"}, InvalidTextCase{"StrayContinuation", "\x80" "abc"},
                    InvalidTextCase{"CutSequence", "A\xC3(B"}, InvalidTextCase{"CutAtTheEnd", "Peak \xE2\x82"},
                    InvalidTextCase{"Overlong", "\xC0\xAF"}, InvalidTextCase{"Surrogate", "\xED\xA0\x80"},
                    InvalidTextCase{"BeyondUnicode", "\xF4\x90\x80\x80"},
                    InvalidTextCase{"EmbeddedNul", std::string("a\0b", 3)}),
    [](const testing::TestParamInfo<InvalidTextCase>& info) { return info.param.name; });

TEST_F(DrawStringTest, AnInvalidByteDrawsAsTheReplacementCharacter)
{
    // Draws the same text with the replacement character written out, into a second image with the
    // same font and colour, as the reference.
    TestImage expected(200, 40, kBackground);
    CDrawContext expectedContext(expected.surface());
    expectedContext.setFontColor(kTextColour);
    expectedContext.setFont(context_.getFont());
    expectedContext.drawString("A\xEF\xBF\xBD" "B", CRect(0, 0, 200, 40));
    context_.drawString("A\xFF" "B", CRect(0, 0, 200, 40));

    PngOnFailure dump(image_);
    int differing = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The two renderings must match exactly, pixel for pixel.
            differing += expected.at(x, y) == image_.at(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

struct Utf8Case {
    std::string name;
    std::string input;
    std::string expected;
};

class ValidUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(ValidUtf8, ReplacesOnlyWhatIsInvalid)
{
    EXPECT_EQ(mivokit::toValidUtf8(GetParam().input), GetParam().expected);
}

// Valid text, including multi-byte sequences and the empty string, comes back unchanged. An
// invalid byte and an embedded NUL are each replaced by the replacement character.
INSTANTIATE_TEST_SUITE_P(
    Utf8Text, ValidUtf8,
    testing::Values(Utf8Case{"Ascii", "Analyze && Process", "Analyze && Process"},
                    Utf8Case{"MultiByte", "\xC3\x9C" "bersicht \xE2\x82\xAC \xF0\x9F\x8E\xB5", "\xC3\x9C" "bersicht \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
                    Utf8Case{"Empty", "", ""},
                    Utf8Case{"InvalidByte", "A\xFF" "B", "A\xEF\xBF\xBD" "B"},
                    Utf8Case{"Nul", std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

} // namespace
