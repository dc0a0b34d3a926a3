// MivoHost's images: the backgrounds of its push buttons, menus and on/off buttons, and its window
// icon.
#pragma once

#include "BitmapTable.h"

#include <cairo.h>

namespace mivoresources {

// Draws MivoHost's bitmap or icon of the entry onto a transparent image of the entry's size.
// Throws std::logic_error for an entry that is not one of MivoHost's images.
void drawHostImage(cairo_t* cairo, const BitmapSpec& spec);

} // namespace mivoresources
