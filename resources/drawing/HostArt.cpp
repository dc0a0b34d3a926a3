/*
 * Draws each of MivoHost's table entries from the shared pieces in ControlArt. drawHostImage
 * rejects entries of other deliverables and sends icons to drawIcon. It then picks a bitmap's
 * drawing by its id. A bitmap with two states holds both images stacked vertically, and frameBox
 * gives the box of each one.
 */
#include "HostArt.h"

#include "ControlArt.h"
#include "Painting.h"

#include <stdexcept>
#include <string>

namespace mivoresources {

namespace {

Box frameBox(const BitmapSpec& spec, int frame)
{
    // Frame n starts at n image heights down. For an image height of 24, frame 1 covers y 24 to
    // 48.
    const double height = spec.imageHeightInPixels();
    return {0, frame * height, static_cast<double>(spec.widthInPixels), height};
}

// A push button: normal above, pressed below (the kit shows the lower image while it is held).
void drawPushButton(cairo_t* cairo, const BitmapSpec& spec, const FaceLook& normal, const FaceLook& pressed)
{
    drawFace(cairo, frameBox(spec, 0), normal);
    drawFace(cairo, frameBox(spec, 1), pressed);
}

// An on/off button: off above, on below.
void drawOnOff(cairo_t* cairo, const BitmapSpec& spec)
{
    drawCheckBox(cairo, frameBox(spec, 0), false);
    drawCheckBox(cairo, frameBox(spec, 1), true);
}

// The window icon: the radar emblem on a rounded dark tile.
void drawIcon(cairo_t* cairo, const BitmapSpec& spec)
{
    const double size = spec.widthInPixels;
    // The tile is inset half a pixel for a sharp 1-pixel border. Its corner radius is 18% of the
    // size: 5.76 at 32 pixels.
    const Box tile = Box{0, 0, size, size}.inset(0.5);
    roundedRectangle(cairo, tile, size * 0.18);
    fillVertical(cairo, tile, rgb(52, 52, 57), rgb(24, 24, 27));
    roundedRectangle(cairo, tile, size * 0.18);
    setColour(cairo, rgb(255, 255, 255, 0.14));
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);
    // The emblem's radius is 37% of the tile. A 16-pixel icon gets a Glyph of radius 5.92, and
    // from 24 pixels up the Icon detail is used.
    drawRadarEmblem(cairo, size / 2, size / 2, size * 0.37, size < 24 ? EmblemDetail::Glyph : EmblemDetail::Icon);
}

} // namespace

void drawHostImage(cairo_t* cairo, const BitmapSpec& spec)
{
    if (spec.deliverable != Deliverable::Host) {
        throw std::logic_error("not a MivoHost image");
    }
    if (spec.kind == ImageKind::Icon) {
        drawIcon(cairo, spec);
        return;
    }
    const Box all{0, 0, static_cast<double>(spec.widthInPixels), static_cast<double>(spec.heightInPixels)};
    // Ids 204 and 207 share one drawing. Any id not listed throws, so a new MivoHost bitmap in the
    // table needs a case here.
    switch (spec.id) {
    case 201: drawMenu(cairo, all, false); return;
    case 202: drawMenu(cairo, all, true); return;
    case 204:
    case 207: drawPushButton(cairo, spec, looks::kRaised, looks::kPressed); return;
    case 206: drawOnOff(cairo, spec); return;
    case 209: drawFace(cairo, all, looks::kRunning); return;
    case 210: drawPushButton(cairo, spec, looks::kDanger, looks::kDangerPressed); return;
    default: throw std::logic_error("no drawing for MivoHost bitmap " + std::to_string(spec.id));
    }
}

} // namespace mivoresources
