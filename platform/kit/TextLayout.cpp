#include "TextLayout.h"

#include "Utf8Text.h"

#include <pango/pangocairo.h>

namespace mivokit {

TextLayout::TextLayout()
    : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())),
      layout_(pango_layout_new(context_.get())),
      fontOptions_(cairo_font_options_create())
{
    // A newline in a label shows as a glyph instead of starting a second line.
    pango_layout_set_single_paragraph_mode(layout_.get(), TRUE);
}

TextLayout::~TextLayout()
{
    cairo_font_options_destroy(fontOptions_);
}

bool TextLayout::layOut(cairo_t* cairo, const CFontDesc& font, std::string_view text, bool antialias)
{
    if (!hasDrawableSize(font)) {
        return false;
    }
    pango_cairo_update_context(cairo, context_.get());
    // Greyscale, never subpixel: the image may be scaled, blended or shown on any screen.
    cairo_font_options_set_antialias(fontOptions_, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(context_.get(), fontOptions_);
    pango_layout_context_changed(layout_.get());

    PangoFontDescriptionPtr description = makePangoFontDescription(font);
    pango_layout_set_font_description(layout_.get(), description.get());
    const std::string valid = toValidUtf8(text);
    // toValidUtf8 leaves no NUL byte, so the text ends at its terminator.
    pango_layout_set_text(layout_.get(), valid.c_str(), -1);
    return true;
}

CPoint TextLayout::getLogicalSize() const
{
    PangoRectangle logical{};
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    return {static_cast<CCoord>(logical.width) / PANGO_SCALE, static_cast<CCoord>(logical.height) / PANGO_SCALE};
}

void TextLayout::show(cairo_t* cairo) const
{
    pango_cairo_show_layout(cairo, layout_.get());
}

} // namespace mivokit
