/*
 * Draws the control pieces that the plug-in's and MivoHost's images share, using cairo and the
 * helpers from Painting. Each drawing function builds a path, sets a colour or gradient and then
 * fills or strokes it. cairo_fill and cairo_stroke use up the path, so a shape that is both filled
 * and outlined is traced twice, unless cairo_fill_preserve keeps it. Any gradient pattern a
 * function creates is destroyed after it is used. drawRadarEmblem wraps its work in cairo_save and
 * cairo_restore. The other functions leave the line width, cap and join they set on the context.
 */
#include "ControlArt.h"

#include <algorithm>
#include <cmath>

namespace mivoresources {

namespace {

Colour mix(const Colour& a, const Colour& b, double amountOfB)
{
    return {a.red + (b.red - a.red) * amountOfB, a.green + (b.green - a.green) * amountOfB,
            a.blue + (b.blue - a.blue) * amountOfB, a.alpha + (b.alpha - a.alpha) * amountOfB};
}

// The gradient runs from a zero-radius point, moved from the centre by the light offset, out to
// the full circle. The inner colour therefore peaks at that bright spot and turns into the outer
// colour at the rim. Any path already on the context is filled as well, so callers start with an
// empty one.
void fillCircleRadial(cairo_t* cairo, double centreX, double centreY, double radius, const Colour& inner,
                      const Colour& outer, double lightOffsetX, double lightOffsetY)
{
    cairo_pattern_t* gradient = cairo_pattern_create_radial(centreX + lightOffsetX, centreY + lightOffsetY, 0,
                                                            centreX, centreY, radius);
    cairo_pattern_add_color_stop_rgba(gradient, 0, inner.red, inner.green, inner.blue, inner.alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, outer.red, outer.green, outer.blue, outer.alpha);
    cairo_arc(cairo, centreX, centreY, radius, 0, 2 * M_PI);
    cairo_set_source(cairo, gradient);
    cairo_fill(cairo);
    cairo_pattern_destroy(gradient);
}

// The loudness history of the emblem: a radius (0 to 1 of the emblem) for each angle. Fixed
// sines, so that the picture is the same at every build; the icon keeps only the slow ones, which
// still read at 32 pixels.
double historyRadius(double angle, EmblemDetail detail)
{
    // The Picture radius ranges over 0.56 ± 0.28, that is 0.28 to 0.84. The Icon radius ranges
    // over 0.62 ± 0.22, that is 0.40 to 0.84. Both therefore stay inside the emblem's outer ring.
    switch (detail) {
    case EmblemDetail::Picture:
        return 0.56 + 0.16 * std::sin(3 * angle + 0.4) + 0.08 * std::sin(7 * angle + 1.3) +
               0.04 * std::sin(17 * angle + 2.1);
    case EmblemDetail::Icon: return 0.62 + 0.16 * std::sin(3 * angle + 0.4) + 0.06 * std::sin(7 * angle + 1.3);
    case EmblemDetail::Glyph: break;
    }
    // Reached by Glyph: a constant radius makes the history a plain circular sector.
    return 0.72;
}

// Appends 361 points, both ends included, along the history curve. Over the emblem's sweep of
// 1.62π each step is about 0.014 radians. Each point is added with cairo_line_to, so the curve
// joins whatever current point the path has. Without one, the first point starts the path.
void historyPath(cairo_t* cairo, double centreX, double centreY, double radius, EmblemDetail detail, double start,
                 double sweep)
{
    const int steps = 360;
    for (int i = 0; i <= steps; ++i) {
        const double a = start + sweep * i / steps;
        const double r = radius * historyRadius(a, detail);
        cairo_line_to(cairo, centreX + std::cos(a) * r, centreY + std::sin(a) * r);
    }
}

} // namespace

// The outline is inset half a pixel so that the 1-pixel border falls on whole pixels. The gradient
// spans the full box, but only the inset outline is filled.
void drawFace(cairo_t* cairo, const Box& box, const FaceLook& look)
{
    const Box outline = box.inset(0.5);
    roundedRectangle(cairo, outline, kCornerRadius);
    fillVertical(cairo, box, look.top, look.bottom);

    // The fill above used up the path, so the outline is traced again for the border.
    roundedRectangle(cairo, outline, kCornerRadius);
    setColour(cairo, look.border);
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);

    // The top line is drawn last, over the border, on the row just below the top edge. It stops
    // kCornerRadius short of each end, so it does not cross the rounded corners.
    horizontalLine(cairo, box.x + kCornerRadius, box.right() - kCornerRadius, static_cast<int>(box.y) + 1,
                   look.topLine);
}

void drawMenu(cairo_t* cairo, const Box& box, bool clicked)
{
    drawFace(cairo, box, clicked ? looks::kPressed : looks::kRaised);

    // The groove is two columns, shadow then highlight, kMenuArrowPartWidth pixels from the right
    // edge.
    const int grooveX = static_cast<int>(box.right()) - kMenuArrowPartWidth;
    verticalLine(cairo, grooveX, box.y + 4, box.bottom() - 4, palette::kShadow);
    verticalLine(cairo, grooveX + 1, box.y + 4, box.bottom() - 4, palette::kHighlight);

    // For a box at x 0 and 120 wide, grooveX is 106. The arrow is then centred at 113.5 and its
    // top edge spans 110 to 117. Its top edge at arrowY − 2.5 lands on a whole pixel, so that edge
    // stays sharp. The triangle is 7 pixels wide and 4 tall, pointing down.
    const double arrowX = grooveX + 7.5;
    const double arrowY = std::round(box.centreY()) + 1.5;
    cairo_move_to(cairo, arrowX - 3.5, arrowY - 2.5);
    cairo_line_to(cairo, arrowX + 3.5, arrowY - 2.5);
    cairo_line_to(cairo, arrowX, arrowY + 1.5);
    cairo_close_path(cairo);
    setColour(cairo, clicked ? palette::kAccent : rgb(176, 176, 182));
    cairo_fill(cairo);
}

void drawRecessedField(cairo_t* cairo, const Box& box)
{
    const Box outline = box.inset(0.5);
    roundedRectangle(cairo, outline, 2);
    setColour(cairo, palette::kRecess);
    // The path is kept so that the border below strokes the same outline.
    cairo_fill_preserve(cairo);
    setColour(cairo, palette::kRecessBorder);
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);
    // An inner shadow under the top edge makes the field read as sunk into the panel.
    horizontalLine(cairo, box.x + 1, box.right() - 1, static_cast<int>(box.y) + 1, rgb(0, 0, 0, 0.6));
}

void drawLamp(cairo_t* cairo, const Box& frame, const Colour& lens, bool lit)
{
    const double cx = frame.centreX();
    const double cy = frame.centreY();
    // For a 17-pixel frame, the socket radius is 7 and the lens radius 4.5. The 2.5-pixel band
    // left between them shows as the socket ring.
    const double socketRadius = frame.width / 2 - 1.5;
    const double lensRadius = socketRadius - 2.5;

    // The socket: a dark ring lit from above.
    fillCircleRadial(cairo, cx, cy, socketRadius + 1, rgb(0, 0, 0, 0.55), rgb(0, 0, 0, 0.0), 0, 0);
    cairo_arc(cairo, cx, cy, socketRadius, 0, 2 * M_PI);
    // The ring's gradient runs from dark at the top of the socket to lighter at the bottom. The
    // lens is painted over its middle afterwards.
    cairo_pattern_t* ring = cairo_pattern_create_linear(0, cy - socketRadius, 0, cy + socketRadius);
    cairo_pattern_add_color_stop_rgb(ring, 0, 0.09, 0.09, 0.10);
    cairo_pattern_add_color_stop_rgb(ring, 1, 0.30, 0.30, 0.32);
    cairo_set_source(cairo, ring);
    cairo_fill(cairo);
    cairo_pattern_destroy(ring);

    const Colour black = rgb(0, 0, 0);
    const Colour white = rgb(255, 255, 255);
    if (lit) {
        // The highlight sits up and to the left of centre. A lit lens goes 55% toward white there,
        // against 8% for a dark one.
        fillCircleRadial(cairo, cx, cy, lensRadius, mix(lens, white, 0.55), mix(lens, black, 0.35), -1.5, -2.5);
    } else {
        fillCircleRadial(cairo, cx, cy, lensRadius, mix(lens, white, 0.08), mix(lens, black, 0.45), -1.5, -2.5);
    }
    // The glint on the glass, stronger on a lit lens.
    cairo_save(cairo);
    // The ellipse is drawn as a unit circle under a scale. cairo keeps the path in device space,
    // so restoring afterwards keeps its shape. The restore also keeps the glint gradient from
    // being scaled.
    cairo_translate(cairo, cx, cy - lensRadius * 0.42);
    cairo_scale(cairo, lensRadius * 0.62, lensRadius * 0.38);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cairo);
    cairo_pattern_t* glint = cairo_pattern_create_linear(0, cy - lensRadius * 0.8, 0, cy);
    cairo_pattern_add_color_stop_rgba(glint, 0, 1, 1, 1, lit ? 0.55 : 0.18);
    cairo_pattern_add_color_stop_rgba(glint, 1, 1, 1, 1, 0);
    cairo_set_source(cairo, glint);
    cairo_fill(cairo);
    cairo_pattern_destroy(glint);
}

void drawCheckBox(cairo_t* cairo, const Box& frame, bool on)
{
    // For a 17-pixel frame, the box is 14 pixels wide, starting 1.5 pixels in, so its 1-pixel
    // border is sharp.
    const Box box = frame.inset(1.5);
    roundedRectangle(cairo, box, 3);
    if (on) {
        fillVertical(cairo, box, mix(palette::kAccent, rgb(255, 255, 255), 0.15), mix(palette::kAccent, rgb(0, 0, 0), 0.2));
        // The fill used up the path, so the rounded box is traced again for the border.
        roundedRectangle(cairo, box, 3);
        setColour(cairo, palette::kAccent);
    } else {
        fillVertical(cairo, box, palette::kRecess, palette::kPanel);
        roundedRectangle(cairo, box, 3);
        setColour(cairo, rgb(112, 112, 118));
    }
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);
    if (on) {
        // The check mark's points are laid out on a 17-pixel frame and scaled by s. The frame's
        // width is used for both axes, so a square frame is assumed. At 17 pixels, s is 1 and the
        // stroke is 2 pixels wide.
        const double s = frame.width / 17.0;
        cairo_move_to(cairo, frame.x + 4.5 * s, frame.y + 8.8 * s);
        cairo_line_to(cairo, frame.x + 7.4 * s, frame.y + 11.7 * s);
        cairo_line_to(cairo, frame.x + 12.6 * s, frame.y + 5.4 * s);
        cairo_set_line_width(cairo, 2.0 * s);
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        setColour(cairo, rgb(8, 36, 26));
        cairo_stroke(cairo);
    }
}

void drawRadarEmblem(cairo_t* cairo, double centreX, double centreY, double radius, EmblemDetail detail)
{
    const bool picture = detail == EmblemDetail::Picture;
    // The line width scales with the emblem but never drops below one pixel. For example, a radius
    // of 100 gives 2.5, and a 32-pixel icon's radius of 11.84 gives 1.
    const double line = std::max(1.0, radius / 40);
    cairo_save(cairo);

    fillCircleRadial(cairo, centreX, centreY, radius, rgb(18, 30, 27), rgb(8, 11, 11), 0, 0);

    cairo_set_line_width(cairo, line);
    if (picture) {
        // The rings sit at a quarter, a half and three quarters of the radius. The 12 spokes, one
        // every 30 degrees, run from the inner ring to the rim and are stroked together.
        for (int ring = 1; ring <= 3; ++ring) {
            cairo_arc(cairo, centreX, centreY, radius * ring / 4, 0, 2 * M_PI);
            setColour(cairo, rgb(255, 255, 255, 0.08));
            cairo_stroke(cairo);
        }
        for (int spoke = 0; spoke < 12; ++spoke) {
            const double a = spoke * M_PI / 6;
            cairo_move_to(cairo, centreX + std::cos(a) * radius * 0.25, centreY + std::sin(a) * radius * 0.25);
            cairo_line_to(cairo, centreX + std::cos(a) * radius, centreY + std::sin(a) * radius);
        }
        setColour(cairo, rgb(255, 255, 255, 0.05));
        cairo_stroke(cairo);
    }

    // The history starts at the top, because cairo's y axis points down. It sweeps clockwise
    // through 1.62π, 81% of the circle.
    const double start = -M_PI / 2;
    const double sweep = 1.62 * M_PI;
    // Starting at the centre makes the closed path a filled sector bounded by the history curve.
    cairo_move_to(cairo, centreX, centreY);
    historyPath(cairo, centreX, centreY, radius, detail, start, sweep);
    cairo_close_path(cairo);
    setColour(cairo, palette::kAccent.withAlpha(picture ? 0.26 : 0.45));
    cairo_fill(cairo);
    if (detail != EmblemDetail::Glyph) {
        // The fill used up the path, so the curve is traced again on its own. With no current
        // point, it is an open line without the sector's two radii.
        cairo_new_path(cairo);
        historyPath(cairo, centreX, centreY, radius, detail, start, sweep);
        setColour(cairo, palette::kAccent.withAlpha(0.9));
        cairo_set_line_width(cairo, line * 1.2);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cairo);
    }

    // The sweep line runs from the centre to the rim at the history's end angle.
    const double end = start + sweep;
    cairo_move_to(cairo, centreX, centreY);
    cairo_line_to(cairo, centreX + std::cos(end) * radius, centreY + std::sin(end) * radius);
    setColour(cairo, palette::kAccent);
    cairo_set_line_width(cairo, line * 1.5);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cairo);

    // The outer ring's radius is pulled in by half a line so that its stroke lies inside the disc.
    cairo_arc(cairo, centreX, centreY, radius - line / 2, 0, 2 * M_PI);
    setColour(cairo, picture ? rgb(255, 255, 255, 0.28) : palette::kAccent.withAlpha(0.8));
    cairo_set_line_width(cairo, line);
    cairo_stroke(cairo);
    if (picture) {
        // A tick every 10 degrees, longer every 30.
        for (int tick = 0; tick < 36; ++tick) {
            const double a = tick * M_PI / 18;
            // Every third tick, tick % 3 == 0, is one of the 30-degree ticks: 6 line widths long
            // against 3.
            const double inner = radius - (tick % 3 == 0 ? 6 : 3) * line;
            cairo_move_to(cairo, centreX + std::cos(a) * inner, centreY + std::sin(a) * inner);
            cairo_line_to(cairo, centreX + std::cos(a) * radius, centreY + std::sin(a) * radius);
        }
        setColour(cairo, rgb(255, 255, 255, 0.3));
        // The round cap set for the sweep line is replaced, so the ticks end exactly at the rim.
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
}

void drawMakerMark(cairo_t* cairo, const Box& box)
{
    // Each bar is a quarter of the box wide and starts 1.5 bar widths after the previous one. The
    // third bar therefore ends exactly at the box's right edge, with half-bar gaps between. Bars
    // are bottom-aligned at 45%, 72% and 100% of the height, with alpha 0.55, 0.70 and 0.85.
    const double barWidth = box.width / 4;
    const double heights[] = {0.45, 0.72, 1.0};
    for (int bar = 0; bar < 3; ++bar) {
        const double h = box.height * heights[bar];
        roundedRectangle(cairo, {box.x + bar * barWidth * 1.5, box.bottom() - h, barWidth, h}, barWidth / 3);
        setColour(cairo, palette::kAccent.withAlpha(0.55 + 0.15 * bar));
        cairo_fill(cairo);
    }
}

} // namespace mivoresources
