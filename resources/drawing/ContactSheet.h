// One picture of every image, labelled, with the editor, the about box and MivoHost's main window
// put together from them: the sheet to look at after changing a drawing or a replacement PNG.
#pragma once

#include "CairoPtr.h"
#include "EmbeddedImage.h"

#include <span>

namespace mivoresources {

// Throws std::runtime_error when an image's PNG does not decode.
SurfacePtr drawContactSheet(std::span<const EmbeddedImage> images);

} // namespace mivoresources
