#pragma once

// Radars made as the editor makes them, text drawn at window pixels, and independent reads of the
// fonts the radar's glyphs come from.

#include "BKVuRadar.h"

#include "FontconfigFile.h"
#include "PixelProbe.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace radartest {

// The editor's radar: 445 x 151 pixels at (5, 30), target -6, 6 dB per ring, second level -9.
constexpr int kWidth = 445;
constexpr int kHeight = 151;
constexpr mivokit::TickCount kStartTicks = 1000;

inline std::unique_ptr<BKVuRadar> makeRadar(mivokit::CFrame* frame = nullptr)
{
    return std::make_unique<BKVuRadar>(BKVuRadar::ParentRecord{nullptr, frame}, kStartTicks, -6.0f, 6.0f, -9.0f, 5,
                                       30, kWidth, kHeight, 0);
}

// Clears the radar's picture, draws `text` with its pen (or its end or middle, by `align`) at
// window pixel column `x` and its baseline `baselineFromTop` pixels below the top edge, and shows
// the picture. Matrices are the identity, as when the readouts are drawn.
inline void drawTextAt(BKVuRadar& radar, std::string_view text, int align, double x, double baselineFromTop, int font)
{
    radar.clearScreen();
    ASSERT_TRUE(radar.getView()->makeContextCurrent());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const auto modelX = static_cast<float>(2.0 * x / kWidth - 1.0);
    const auto modelY = static_cast<float>(1.0 - 2.0 * baselineFromTop / kHeight);
    radar.drawText(text, align, 0, modelX, modelY, font);
    radar.swapBuffers();
}

inline cairo_surface_t* imageOf(const BKVuRadar& radar)
{
    return radar.getView()->getImage();
}

inline pixelprobe::PixelRect wholeImage()
{
    return {0, 0, kWidth, kHeight};
}

// Ink: anything not black, the radar's background.
inline pixelprobe::PixelRect inkOf(cairo_surface_t* image, const pixelprobe::PixelRect& area = wholeImage())
{
    return pixelprobe::inkBox(image, area, {0, 0, 0, 255});
}

// The file fontconfig gives for "Arial" or "Arial:bold", read without the kit.
inline std::string arialFile(bool bold)
{
    return fonttest::fontconfigFile(bold ? "Arial:bold" : "Arial");
}

// One glyph of a font file as FreeType renders it (hinted, 8-bit coverage), read directly.
struct FreeTypeGlyph {
    bool loaded = false;
    int advance = 0; // whole pixels
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    std::vector<unsigned char> coverage; // top row first, width x rows
};

inline FreeTypeGlyph freeTypeGlyph(const std::string& file, int pixelSize, char character)
{
    FreeTypeGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0 &&
        FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        glyph.loaded = true;
        glyph.advance = static_cast<int>((slot->advance.x + 32) / 64);
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.rows = static_cast<int>(slot->bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        for (int row = 0; row < glyph.rows; ++row) {
            const unsigned char* line = slot->bitmap.buffer + row * slot->bitmap.pitch;
            glyph.coverage.insert(glyph.coverage.end(), line, line + glyph.width);
        }
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
    }
    return glyph;
}

} // namespace radartest
