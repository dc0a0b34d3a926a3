// Shows parts of an offscreen image in an X window.
#pragma once

#include "CRect.h"
#include "CairoHandles.h"

#include <xcb/xcb.h>

#include <span>

namespace mivokit {

// A Cairo XCB surface on one window: the window's pixels are copied from an image the caller draws
// into, so the window is never cleared and drawn in steps on screen (no flicker).
// One thread: the GUI thread of the connection.
class XcbWindowSurface {
public:
    // `visual`: the window's visual type. Width and height in device pixels, at least 1.
    XcbWindowSurface(xcb_connection_t* connection, xcb_window_t window, xcb_visualtype_t* visual, int width, int height);

    // After the window was resized.
    void setSize(int width, int height);

    // Copies the rectangles of `image` (an image whose pixel (0, 0) is the window's top-left
    // corner) into the window, replacing what is there; the request is buffered until the
    // connection is flushed.
    void show(cairo_surface_t* image, std::span<const CRect> rectangles);

    // The Cairo device of the connection (shared by every surface on it), or null.
    cairo_device_t* getDevice() const noexcept;

private:
    CairoSurfacePtr surface_;
};

} // namespace mivokit
