// PNG bytes to and from Cairo image surfaces.
#pragma once

#include "CairoPtr.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mivoresources {

// The image as PNG bytes (8-bit RGBA). Throws std::runtime_error when Cairo cannot write it.
std::vector<std::uint8_t> encodePng(cairo_surface_t* image);

// The decoded image, or null when the bytes are not a complete PNG image.
SurfacePtr decodePng(std::span<const std::uint8_t> pngBytes);

} // namespace mivoresources
