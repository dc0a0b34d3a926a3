#include "GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>

namespace {

// The 65-level grey (0 to 64) of a FreeType coverage value 0 to 255, rounded to nearest.
constexpr int quantiseCoverage(int coverage) noexcept
{
    return (coverage * 64 + 127) / 255;
}

// Four alpha steps per grey level, and fully opaque at the full level (64 x 4 would overflow).
constexpr std::uint8_t glyphAlpha(int level) noexcept
{
    return level >= 64 ? std::uint8_t{255} : static_cast<std::uint8_t>(level * 4);
}

} // namespace

// A FreeType library instance of its own with the one face open in it, so rasterizers on
// different threads share nothing.
struct GlyphRasterizer::FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    FreeTypeFace() = default;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    ~FreeTypeFace()
    {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

GlyphRasterizer::GlyphRasterizer(const std::string& fontFile, int pixelSize) : pixelSize_(pixelSize)
{
    if (fontFile.empty() || pixelSize < 1) {
        return;
    }
    auto face = std::make_unique<FreeTypeFace>();
    if (FT_Init_FreeType(&face->library) != 0 || FT_New_Face(face->library, fontFile.c_str(), 0, &face->face) != 0 ||
        FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        return;
    }
    face_ = std::move(face);
}

GlyphRasterizer::~GlyphRasterizer() = default;

GlyphImage GlyphRasterizer::render(unsigned char code, const mivokit::CColor& colour) const
{
    GlyphImage image;
    if (!face_) {
        return image;
    }
    FT_Face face = face_->face;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return image;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Hinted advances are whole pixels already (26.6 fixed point); round in case a face is not hinted.
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // The normal render mode gives 8-bit coverage, 0 to 255.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256 || bitmap.width == 0 || bitmap.rows == 0) {
        return image;
    }
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    const int pitch = std::abs(bitmap.pitch);
    for (int row = 0; row < image.height; ++row) {
        // FreeType's row `row` from the top: a positive pitch stores the top row first.
        const int stored = bitmap.pitch > 0 ? row : image.height - 1 - row;
        const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(stored) * pitch;
        std::uint8_t* out = image.rgba.data() + static_cast<std::size_t>(image.height - 1 - row) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            out[4 * x + 0] = colour.red;
            out[4 * x + 1] = colour.green;
            out[4 * x + 2] = colour.blue;
            out[4 * x + 3] = glyphAlpha(quantiseCoverage(coverage[x]));
        }
    }
    return image;
}
