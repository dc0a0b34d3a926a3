// The plug-in's images: the editor's background, its controls' backgrounds, the status lamps and
// the about box's pictures.
#pragma once

#include "BitmapTable.h"

#include <cairo.h>

namespace mivoresources {

// Draws the plug-in bitmap of the entry onto a transparent image of the entry's size.
// Throws std::logic_error for an entry that is not one of the plug-in's bitmaps.
void drawPluginImage(cairo_t* cairo, const BitmapSpec& spec);

} // namespace mivoresources
