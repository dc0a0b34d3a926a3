// Our own drawing of every image of the table.
#pragma once

#include "BitmapTable.h"
#include "CairoPtr.h"

#include <string>

namespace mivoresources {

// The image of the entry, drawn at exactly the entry's size. Throws std::runtime_error when Cairo
// fails and std::logic_error for an entry that has no drawing.
SurfacePtr renderImage(const BitmapSpec& spec);

// How messages and the contact sheet name the image: "plug-in bitmap 500",
// "MivoHost icon 100 (48 px)".
std::string describe(const BitmapSpec& spec);

} // namespace mivoresources
