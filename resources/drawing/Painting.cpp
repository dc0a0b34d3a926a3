/*
 * Holds the painting primitives the drawings build on: colours, rounded rectangle paths, vertical
 * gradients, one-pixel lines and text through Pango. Both text functions go through makeLayout,
 * which sets grey antialiasing, slight hinting, hinted metrics and the font in pixels. textWidth
 * therefore measures text the same way drawText lays it out. LayoutPtr drops the layout's
 * reference when it goes out of scope.
 */
#include "Painting.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <memory>

namespace mivoresources {

namespace {

struct LayoutRelease {
    void operator()(PangoLayout* layout) const noexcept { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutRelease>;

LayoutPtr makeLayout(cairo_t* cairo, const std::string& text, const Font& font)
{
    LayoutPtr layout(pango_cairo_create_layout(cairo));

    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    // The layout is told its context changed, so it picks up the font options just set.
    pango_layout_context_changed(layout.get());

    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family);
    // Absolute size: pixels, not points at the screen's resolution.
    pango_font_description_set_absolute_size(description, font.sizeInPixels * PANGO_SCALE);
    pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), description);
    pango_font_description_free(description);

    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    return layout;
}

} // namespace

void setColour(cairo_t* cairo, const Colour& colour)
{
    cairo_set_source_rgba(cairo, colour.red, colour.green, colour.blue, colour.alpha);
}

void roundedRectangle(cairo_t* cairo, const Box& box, double radius)
{
    // The radius is clamped to half the shorter side. A 10 by 6 box asked for radius 4 gets 3.
    const double r = std::min(radius, std::min(box.width, box.height) / 2);
    // Starting a new sub-path keeps the first arc from being joined to an earlier point. The
    // corners then go clockwise from the top right.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, box.right() - r, box.y + r, r, -M_PI / 2, 0);
    cairo_arc(cairo, box.right() - r, box.bottom() - r, r, 0, M_PI / 2);
    cairo_arc(cairo, box.x + r, box.bottom() - r, r, M_PI / 2, M_PI);
    cairo_arc(cairo, box.x + r, box.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

void fillVertical(cairo_t* cairo, const Box& box, const Colour& top, const Colour& bottom)
{
    // The gradient spans the box's top to bottom and fills whatever path the caller has built,
    // such as a rounded rectangle.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, box.y, 0, box.bottom());
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.red, top.green, top.blue, top.alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.red, bottom.green, bottom.blue, bottom.alpha);
    cairo_set_source(cairo, gradient);
    cairo_fill(cairo);
    cairo_pattern_destroy(gradient);
}

void fillBox(cairo_t* cairo, const Box& box, const Colour& colour)
{
    setColour(cairo, colour);
    cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
    cairo_fill(cairo);
}

void horizontalLine(cairo_t* cairo, double left, double right, int y, const Colour& colour)
{
    // A 1-pixel-tall box at a whole y covers exactly one pixel row. The ends may be fractional.
    fillBox(cairo, {left, static_cast<double>(y), right - left, 1}, colour);
}

void verticalLine(cairo_t* cairo, int x, double top, double bottom, const Colour& colour)
{
    fillBox(cairo, {static_cast<double>(x), top, 1, bottom - top}, colour);
}

double drawText(cairo_t* cairo, const std::string& text, const Font& font, const Colour& colour, const Box& box,
                Align align)
{
    const LayoutPtr layout = makeLayout(cairo, text, font);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    double x = box.x;
    if (align == Align::Centre) {
        // For a box at x 10 and 100 wide, 40-pixel text is centred at x 40.
        x = box.x + (box.width - logical.width) / 2;
    } else if (align == Align::Right) {
        x = box.right() - logical.width;
    }
    // Whole pixels keep the glyphs' hinted stems sharp.
    const double y = std::round(box.y + (box.height - logical.height) / 2);
    cairo_save(cairo);
    setColour(cairo, colour);
    // Subtracting the logical extents' offset puts the text's logical box, not the layout origin,
    // at the aligned position.
    cairo_move_to(cairo, std::round(x) - logical.x, y - logical.y);
    pango_cairo_show_layout(cairo, layout.get());
    cairo_restore(cairo);
    // Returns the text's width in pixels, measured from the same layout that was drawn.
    return logical.width;
}

double textWidth(cairo_t* cairo, const std::string& text, const Font& font)
{
    // Uses the same layout settings as drawText, so the width matches the drawn text.
    const LayoutPtr layout = makeLayout(cairo, text, font);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    return logical.width;
}

} // namespace mivoresources
