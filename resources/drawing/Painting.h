// Small drawing steps over Cairo and Pango that the images are made of.
#pragma once

#include "Palette.h"

#include <cairo.h>

#include <string>

namespace mivoresources {

// A rectangle in pixels: left, top, width, height.
struct Box {
    double x;
    double y;
    double width;
    double height;

    double right() const noexcept { return x + width; }
    double bottom() const noexcept { return y + height; }
    double centreX() const noexcept { return x + width / 2; }
    double centreY() const noexcept { return y + height / 2; }
    Box inset(double by) const noexcept { return {x + by, y + by, width - 2 * by, height - 2 * by}; }
};

void setColour(cairo_t* cairo, const Colour& colour);

// A rectangle with rounded corners as the current path.
void roundedRectangle(cairo_t* cairo, const Box& box, double radius);

// Fills the current path with a vertical gradient from `top` at y = box.y to `bottom` at
// box.bottom(), and clears the path.
void fillVertical(cairo_t* cairo, const Box& box, const Colour& top, const Colour& bottom);

// Fills the box with one colour.
void fillBox(cairo_t* cairo, const Box& box, const Colour& colour);

// A one-pixel line along pixel centres, so that it covers whole pixels.
void horizontalLine(cairo_t* cairo, double left, double right, int y, const Colour& colour);
void verticalLine(cairo_t* cairo, int x, double top, double bottom, const Colour& colour);

// A text face in pixel sizes. Liberation Sans has the metrics of Arial, the views' font.
struct Font {
    double sizeInPixels;
    bool bold = false;
    const char* family = "Liberation Sans";
};

enum class Align { Left, Centre, Right };

// Draws one line of text into the box: centred vertically, aligned horizontally, greyscale
// antialiased (the images are composited over other colours). Returns the width of the text.
double drawText(cairo_t* cairo, const std::string& text, const Font& font, const Colour& colour, const Box& box,
                Align align);

// The width the text takes in that font, in pixels.
double textWidth(cairo_t* cairo, const std::string& text, const Font& font);

} // namespace mivoresources
