// Owning handles for the Cairo objects the drawing code makes.
#pragma once

#include <cairo.h>

#include <memory>

namespace mivoresources {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

// A transparent ARGB32 image of the given size.
inline SurfacePtr makeImage(int widthInPixels, int heightInPixels)
{
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthInPixels, heightInPixels));
}

} // namespace mivoresources
