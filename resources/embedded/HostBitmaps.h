// MivoHost's bitmaps and window icon, compiled into the program. The bytes are drawn or taken
// from resources/host/ at build time.
#pragma once

#include "BitmapResources.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace mivoresources {

// MivoHost's bitmaps as PNG bytes in static storage, by ascending id: 201, 202, 204, 206, 207,
// 209 and 210. Ids 200, 203, 205 and 208 are shown by no view and are not carried.
std::span<const mivokit::EmbeddedPng> hostBitmaps() noexcept;

// Registers hostBitmaps() in the kit's resource table of the program, so that
// mivokit::CBitmap(id) finds them. MivoHost calls it once at start-up, before its main window
// opens; calling it again changes nothing. Safe from any thread.
void registerHostBitmaps();

// One size of the window icon: a square PNG in static storage.
struct EmbeddedIcon {
    std::int32_t id;
    int sizeInPixels;
    const std::uint8_t* bytes;
    std::size_t sizeInBytes;
};

// The window icon (id 100) at 16, 32 and 48 pixels, smallest first, for the window manager to
// pick from.
std::span<const EmbeddedIcon> hostIconImages() noexcept;

} // namespace mivoresources
