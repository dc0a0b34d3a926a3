// Cairo images to PNG bytes. (The kit's PngImage.h decodes them.)
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace mivoresources {

// The image as PNG bytes (8-bit RGBA). Throws std::runtime_error when Cairo cannot write it.
std::vector<std::uint8_t> encodePng(cairo_surface_t* image);

} // namespace mivoresources
