#include "GlyphFont.h"

#include "GlyphRasterizer.h"

void moveRasterPosition(GLfloat dxPixels, GLfloat dyPixels)
{
    // An empty glBitmap only moves the raster position. Mesa refuses a null image while a
    // display list is being compiled (GL_OUT_OF_MEMORY), so it always gets a real byte it never
    // reads.
    static const GLubyte unusedImage = 0;
    glBitmap(0, 0, 0.0f, 0.0f, dxPixels, dyPixels, &unusedImage);
}

bool GlyphFont::build(const GlyphRasterizer& rasterizer, const mivokit::CColor& colour)
{
    release();
    const GLuint base = glGenLists(kCodeCount);
    if (base == 0) {
        return false;
    }
    // Glyph rows are 4-byte pixels, tightly packed: reset whatever unpacking the caller set.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    for (int code = 0; code < kCodeCount; ++code) {
        const GlyphImage glyph = rasterizer.render(static_cast<unsigned char>(code), colour);
        advances_[code] = glyph.advance;
        // glDrawPixels puts the image's bottom-left corner at the raster position: step from the
        // pen to that corner, draw, and step on to the next pen position.
        const auto bottom = static_cast<GLfloat>(glyph.top - glyph.height);
        const auto left = static_cast<GLfloat>(glyph.left);
        glNewList(base + static_cast<GLuint>(code), GL_COMPILE);
        moveRasterPosition(left, bottom);
        if (!glyph.rgba.empty()) {
            glDrawPixels(glyph.width, glyph.height, GL_RGBA, GL_UNSIGNED_BYTE, glyph.rgba.data());
        }
        moveRasterPosition(static_cast<GLfloat>(glyph.advance) - left, -bottom);
        glEndList();
    }
    glPopClientAttrib();
    listBase_ = base;
    return true;
}

void GlyphFont::release()
{
    if (listBase_ != 0) {
        glDeleteLists(listBase_, kCodeCount);
    }
    abandon();
}

void GlyphFont::abandon() noexcept
{
    listBase_ = 0;
    advances_.fill(0);
}

int GlyphFont::getTextWidth(std::string_view text) const noexcept
{
    int width = 0;
    for (const char byte : text) {
        width += advances_[static_cast<unsigned char>(byte)];
    }
    return width;
}

void GlyphFont::draw(std::string_view text) const
{
    if (listBase_ == 0 || text.empty()) {
        return;
    }
    glPushAttrib(GL_LIST_BIT);
    glListBase(listBase_);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    glPopAttrib();
}
