// One line of text shaped with Pango for a Cairo context (internal to the kit).
#pragma once

#include "CFontDesc.h"
#include "CPoint.h"
#include "PangoFont.h"

#include <cairo.h>

#include <string_view>

namespace mivokit {

// Keeps one Pango context and layout, reused for every text of a drawing context.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Shapes `text` (any bytes: invalid UTF-8 shows as U+FFFD) as a single line in `font` for the
    // current transformation of `cairo`, with greyscale antialiasing or none. Returns false, and
    // shapes nothing, when the font's size cannot be drawn.
    bool layOut(cairo_t* cairo, const CFontDesc& font, std::string_view text, bool antialias);

    // Size of the line's logical box (advance width, ascent plus descent) in user units.
    CPoint getLogicalSize() const;

    // Draws the line with its logical box's top-left corner at the current point, in the
    // current source colour.
    void show(cairo_t* cairo) const;

private:
    GObjectPtr<PangoContext> context_;
    GObjectPtr<PangoLayout> layout_;
    cairo_font_options_t* fontOptions_;
};

} // namespace mivokit
