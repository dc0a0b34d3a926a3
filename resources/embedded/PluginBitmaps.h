// The plug-in's bitmaps, compiled into the library that links plugin-bitmaps (both plug-in
// libraries carry the same images). The bytes are drawn or taken from resources/plugin/ at build
// time.
#pragma once

#include "BitmapResources.h"

#include <span>

namespace mivoresources {

// Every bitmap of the plug-in as PNG bytes in static storage, by ascending id: 100 to 104, 500
// and 601 to 607.
std::span<const mivokit::EmbeddedPng> pluginBitmaps() noexcept;

// Registers pluginBitmaps() in the kit's resource table of the calling library, so that
// mivokit::CBitmap(id) finds them. The library calls it once when it is loaded, before an editor
// loads its bitmaps; calling it again changes nothing. Safe from any thread.
void registerPluginBitmaps();

} // namespace mivoresources
