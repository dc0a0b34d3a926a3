// The C++ source that compiles a deliverable's images into its library.
#pragma once

#include "EmbeddedImage.h"

#include <span>
#include <string>

namespace mivoresources {

// The source behind PluginBitmaps.h: the PNG bytes of every plug-in bitmap in `images` (others
// are left out), pluginBitmaps() and registerPluginBitmaps().
std::string pluginBitmapsSource(std::span<const EmbeddedImage> images);

// The source behind HostBitmaps.h: MivoHost's bitmaps with hostBitmaps() and
// registerHostBitmaps(), and its icon sizes with hostIconImages().
std::string hostBitmapsSource(std::span<const EmbeddedImage> images);

} // namespace mivoresources
