// Owning handles for Cairo objects.
#pragma once

#include <cairo.h>

#include <memory>

namespace mivokit {

struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct CairoContextRelease {
    void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};

// Holds one Cairo reference to a surface.
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoContextPtr = std::unique_ptr<cairo_t, CairoContextRelease>;

} // namespace mivokit
