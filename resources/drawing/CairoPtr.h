// Cairo images for the drawing code, held by the kit's owning handles.
#pragma once

#include "CairoHandles.h"

namespace mivoresources {

using SurfacePtr = mivokit::CairoSurfacePtr;
using ContextPtr = mivokit::CairoContextPtr;

// A transparent ARGB32 image of the given size.
inline SurfacePtr makeImage(int widthInPixels, int heightInPixels)
{
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthInPixels, heightInPixels));
}

} // namespace mivoresources
