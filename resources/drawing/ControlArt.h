// The pieces that the plug-in's and MivoHost's images share: button faces, menus, fields, lamps,
// the on/off box and the product's radar emblem. Drawing the same piece for both keeps the two
// programs looking alike.
#pragma once

#include "Painting.h"

#include <cairo.h>

namespace mivoresources {

// The colours of a button face: a vertical gradient, a one-pixel border and a line just inside the
// top edge (a highlight on raised faces, a shadow on pressed ones).
struct FaceLook {
    Colour top;
    Colour bottom;
    Colour border;
    Colour topLine;
};

namespace looks {
inline constexpr FaceLook kRaised{palette::kFaceTop, palette::kFaceBottom, palette::kFaceBorder, palette::kHighlight};
// Pressed: sunk and outlined in the accent, so that the state reads at a glance.
inline constexpr FaceLook kPressed{palette::kPressedTop, palette::kPressedBottom, palette::kAccent.withAlpha(0.85),
                                   palette::kShadow};
// A job under way: filled with the deep accent.
inline constexpr FaceLook kRunning{palette::kAccentDeepTop, palette::kAccentDeepBottom, palette::kAccent.withAlpha(0.9),
                                   palette::kAccent.withAlpha(0.25)};
inline constexpr FaceLook kDanger{palette::kDangerTop, palette::kDangerBottom, palette::kDangerBorder,
                                  palette::kHighlight};
inline constexpr FaceLook kDangerPressed{palette::kDangerPressedTop, palette::kDangerPressedBottom,
                                         palette::kDangerBright, palette::kShadow};
} // namespace looks

// The corner radius of buttons and menus, in pixels.
inline constexpr double kCornerRadius = 3.0;

// A button face filling the box. Its middle stays one smooth gradient: the views draw their text
// centred over it.
void drawFace(cairo_t* cairo, const Box& box, const FaceLook& look);

// An option menu's background: a raised face (sunk when clicked) with a drop-down arrow in its
// last kMenuArrowPartWidth pixels, set off by a groove; the entry text is centred in the part
// before it.
inline constexpr int kMenuArrowPartWidth = 14;
void drawMenu(cairo_t* cairo, const Box& box, bool clicked);

// A recessed field: the track of a slider.
void drawRecessedField(cairo_t* cairo, const Box& box);

// A round status lamp centred in the square frame: a dark socket and a lens, lit in the colour or
// dark.
void drawLamp(cairo_t* cairo, const Box& frame, const Colour& lens, bool lit);

// An on/off box centred in the square frame: an empty dark box, or filled with the accent and
// checked.
void drawCheckBox(cairo_t* cairo, const Box& frame, bool on);

// How much of the radar emblem is drawn: the full picture with rings, spokes, ticks and a detailed
// history; a bold icon with a smooth history; a glyph of a few pixels with a plain sector.
enum class EmblemDetail { Picture, Icon, Glyph };

// The product's emblem: a loudness radar (a history of loudness around the circle, drawn
// clockwise from the top up to the sweep line).
void drawRadarEmblem(cairo_t* cairo, double centreX, double centreY, double radius, EmblemDetail detail);

// The maker's mark: three rising bars in the accent, filling the box's height.
void drawMakerMark(cairo_t* cairo, const Box& box);

} // namespace mivoresources
