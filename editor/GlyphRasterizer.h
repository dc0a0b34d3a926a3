// Glyph images of one font face at one pixel size, rendered with FreeType for the radar's texts.
#pragma once

#include "CColor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One glyph as the radar draws it: a small RGBA image placed relative to the pen on the baseline.
struct GlyphImage {
    int width = 0;   // image width, pixels
    int height = 0;  // image height, pixels
    int left = 0;    // from the pen to the image's left edge, pixels (right is positive)
    int top = 0;     // from the baseline to the image's top edge, pixels (up is positive)
    int advance = 0; // how far the pen moves on after the glyph, whole pixels
    // width x height pixels of 4 bytes (red, green, blue, alpha; not premultiplied), bottom row
    // first, as glDrawPixels takes them.
    std::vector<std::uint8_t> rgba;
};

// Renders glyphs of a font file with FreeType, antialiased and hinted, at an em height of
// `pixelSize` pixels. Antialiasing is quantised to 65 grey levels (0 to 64); a pixel takes the
// colour given for the font, with alpha = level x 4, or 255 at the full level 64.
// Character codes are Latin-1 (code = Unicode code point). Not thread-safe: one thread per object.
class GlyphRasterizer {
public:
    // An empty fontFile, a file FreeType cannot read or a pixelSize below 1 give a rasterizer
    // that is not loaded and renders only empty glyphs.
    GlyphRasterizer(const std::string& fontFile, int pixelSize);
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    bool isLoaded() const noexcept { return face_ != nullptr; }
    int getPixelSize() const noexcept { return pixelSize_; }

    // The glyph of `code` in `colour` (its alpha is not used). A code the face has no glyph for,
    // or one that fails to render, gives an empty image with no advance.
    GlyphImage render(unsigned char code, const mivokit::CColor& colour) const;

private:
    struct FreeTypeFace;
    std::unique_ptr<FreeTypeFace> face_; // null when not loaded
    int pixelSize_;
};
