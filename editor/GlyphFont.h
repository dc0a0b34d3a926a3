// One of the radar's fonts inside an OpenGL context: a display list per character code.
#pragma once

#include "CColor.h"

#include <GL/gl.h>

#include <array>
#include <string_view>

class GlyphRasterizer;

// The list of code c draws that glyph at the raster position (its image placed by the glyph's own
// offsets from the pen) and leaves the raster position moved on by the glyph's advance, so that
// calling the lists of a text's bytes one after another draws the text from the pen onwards.
//
// Display lists belong to the context they were compiled in: build, release and draw with that
// context current. Not thread-safe.
class GlyphFont {
public:
    static constexpr int kCodeCount = 256;

    GlyphFont() = default;
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    // Compiles the 256 lists in the current context from the rasterizer's glyphs in `colour`,
    // after releasing lists built before. False, with no lists, when the context gives none.
    bool build(const GlyphRasterizer& rasterizer, const mivokit::CColor& colour);
    // Deletes the lists (their context must be current) and forgets the advances.
    void release();
    // Forgets the lists without deleting them, for when their context is already gone.
    void abandon() noexcept;

    bool isBuilt() const noexcept { return listBase_ != 0; }
    // The first of the 256 lists (0 when not built).
    GLuint getListBase() const noexcept { return listBase_; }

    // Advance of one code, and the sum over the bytes of `text`: whole pixels, 0 when not built.
    int getAdvance(unsigned char code) const noexcept { return advances_[code]; }
    int getTextWidth(std::string_view text) const noexcept;

    // Draws `text` from the current raster position, one list per byte. Nothing when not built.
    void draw(std::string_view text) const;

private:
    GLuint listBase_ = 0;
    std::array<int, kCodeCount> advances_{};
};

// Moves the current raster position by (dx, dy) window pixels (right and up are positive), also
// when it is recorded in a display list. The move keeps a valid raster position valid even where
// it leaves the viewport, so text may start or run outside it.
void moveRasterPosition(GLfloat dxPixels, GLfloat dyPixels);
