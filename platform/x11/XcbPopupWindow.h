// The window an option menu's list is shown in.
#pragma once

#include "CRect.h"
#include "XcbWindowSurface.h"

#include <xcb/xcb.h>

#include <memory>

namespace mivokit {

class XcbConnection;

// An override-redirect window on the root (window managers leave it alone, so it shows at once
// where it is put, above everything) that grabs the pointer while it exists: every press, release
// and move of the pointer, on any client's window, is reported to it, relative to it. The owner
// tells inside from outside by the coordinates.
// One thread: the GUI thread of the connection.
class XcbPopupWindow {
public:
    // A window at `x`, `y` of the screen (device pixels, moved inside the screen where it would
    // stick out), `width` x `height` (at least 1), mapped. Null when it cannot be made.
    static std::unique_ptr<XcbPopupWindow> create(XcbConnection& connection, int x, int y, int width, int height);
    // Gives the grab back and destroys the window.
    ~XcbPopupWindow();
    XcbPopupWindow(const XcbPopupWindow&) = delete;
    XcbPopupWindow& operator=(const XcbPopupWindow&) = delete;

    xcb_window_t getWindow() const noexcept { return window_; }
    // The window's top-left corner on the screen.
    int getX() const noexcept { return x_; }
    int getY() const noexcept { return y_; }
    bool contains(int xOnScreen, int yOnScreen) const noexcept;

    // Takes the pointer grab (one round trip). Another client's grab (a host's menu, a button it
    // holds) makes it fail; the owner tries again later. True when the grab is held.
    bool grabPointer();
    bool hasGrab() const noexcept { return grabbed_; }

    // Copies the whole `image` (as big as the window) into the window.
    void show(cairo_surface_t* image);

private:
    XcbPopupWindow(XcbConnection& connection, xcb_window_t window, int x, int y, int width, int height);

    XcbConnection& connection_;
    xcb_window_t window_;
    int x_;
    int y_;
    int width_;
    int height_;
    XcbWindowSurface surface_;
    bool grabbed_ = false;
};

} // namespace mivokit
