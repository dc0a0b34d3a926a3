// PNG decoding into Cairo image surfaces (internal to the kit).
#pragma once

#include "CairoHandles.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace mivokit {

// The decoded image, or null when the bytes are not a complete PNG image. Cairo decodes PNG only;
// BMP, JPEG, PICT or any other content gives null.
CairoSurfacePtr decodePng(std::span<const std::uint8_t> pngBytes);

// The same for a file; a missing or unreadable file gives null.
CairoSurfacePtr decodePngFile(const std::filesystem::path& imageFile);

} // namespace mivokit
