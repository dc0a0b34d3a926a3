// A font: family, size in pixels and style.
#pragma once

#include "CPoint.h"
#include "ReferenceCounted.h"

#include <cstdint>
#include <string>

namespace mivokit {

// Style bits of a font.
enum FontStyleBits : std::int32_t {
    kNormalFace = 0,
    kBoldFace = 0x1,
    kItalicFace = 0x2,
};

// The family is a fontconfig family name ("Arial" resolves to Liberation Sans on Linux, see
// resolveFontFace). The size is in kit pixels: the height of the em square, so "Arial" at 11 draws
// 11-pixel text (not 11 points, which would be 14.7 pixels at 96 dpi). A size that is not a finite
// number above 0 draws no text.
// Copying makes an independent font with one reference (an italic variant of a shared font is a
// copy with the italic bit set).
class CFontDesc : public ReferenceCounted {
public:
    explicit CFontDesc(std::string family = "Arial", CCoord sizeInPixels = 12, std::int32_t style = kNormalFace);

    const std::string& getName() const noexcept { return family_; }
    void setName(std::string family) { family_ = std::move(family); }

    CCoord getSize() const noexcept { return sizeInPixels_; }
    void setSize(CCoord sizeInPixels) noexcept { sizeInPixels_ = sizeInPixels; }

    std::int32_t getStyle() const noexcept { return style_; }
    void setStyle(std::int32_t style) noexcept { style_ = style; }

    bool isBold() const noexcept { return (style_ & kBoldFace) != 0; }
    bool isItalic() const noexcept { return (style_ & kItalicFace) != 0; }

    // The kit's default font, "Arial" at 12 pixels, shared by every user in this library; it lives
    // until this library's static objects go (the process ends, or the library is unloaded).
    // Change a copy, never the default itself.
    static CFontDesc* getDefault();

private:
    std::string family_;
    CCoord sizeInPixels_;
    std::int32_t style_;
};

} // namespace mivokit
