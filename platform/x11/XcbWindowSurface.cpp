/*
 * Wraps a Cairo XCB surface for one window. show paints chosen rectangles of a caller's image onto
 * it and then flushes Cairo's pending drawing. setSize must follow each window resize so that the
 * surface matches the window.
 */
#include "XcbWindowSurface.h"

#include <cairo-xcb.h>

namespace mivokit {

XcbWindowSurface::XcbWindowSurface(xcb_connection_t* connection, xcb_window_t window, xcb_visualtype_t* visual,
                                   int width, int height)
    : surface_(cairo_xcb_surface_create(connection, window, visual, width, height))
{
}

void XcbWindowSurface::setSize(int width, int height)
{
    cairo_xcb_surface_set_size(surface_.get(), width, height);
}

void XcbWindowSurface::show(cairo_surface_t* image, std::span<const CRect> rectangles)
{
    // An empty list or a surface in an error state paints nothing.
    if (rectangles.empty() || cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    CairoContextPtr cairo(cairo_create(surface_.get()));
    // SOURCE replaces the window's pixels instead of blending the image's alpha over them.
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cairo.get(), image, 0, 0);
    for (const CRect& rect : rectangles) {
        // All rectangles form one path, filled in a single call.
        cairo_rectangle(cairo.get(), rect.left, rect.top, rect.getWidth(), rect.getHeight());
    }
    cairo_fill(cairo.get());
    // The context is released before the surface is flushed, so its drawing is complete when the
    // flush runs.
    cairo.reset();
    cairo_surface_flush(surface_.get());
}

cairo_device_t* XcbWindowSurface::getDevice() const noexcept
{
    return cairo_surface_get_device(surface_.get());
}

} // namespace mivokit
