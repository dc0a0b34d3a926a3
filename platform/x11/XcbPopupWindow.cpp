/*
 * Makes, grabs for and destroys the override-redirect window a popup list is drawn in. create
 * clamps the size, pushes the corner inside the screen, then creates and maps the window before
 * the constructor builds the drawing surface over it. grabPointer waits for the server's answer
 * and remembers only a grab it actually got, so the destructor gives back just a grab that is held
 * before it destroys the window.
 */
#include "XcbPopupWindow.h"

#include "XcbConnection.h"

#include <algorithm>

namespace mivokit {

std::unique_ptr<XcbPopupWindow> XcbPopupWindow::create(XcbConnection& connection, int x, int y, int width, int height)
{
    xcb_screen_t* screen = connection.getScreen();
    xcb_visualtype_t* visual = connection.findVisual(screen->root_visual);
    // A null visual or an already broken connection means no window can be made, so the caller
    // gets null before any id is used.
    if (visual == nullptr || connection.hasError()) {
        return nullptr;
    }
    // X window sizes are 16-bit and positions signed 16-bit, so the size is clamped to 1..32767
    // before the casts below.
    width = std::clamp(width, 1, 32767);
    height = std::clamp(height, 1, 32767);
    // Example: a 1920-pixel-wide screen, x 1800 and width 300 give min(1800, 1620) = 1620; a list
    // wider than the screen lands at 0, its far end off screen.
    x = std::max(0, std::min(x, screen->width_in_pixels - width));
    y = std::max(0, std::min(y, screen->height_in_pixels - height));

    xcb_connection_t* c = connection.get();
    const xcb_window_t window = xcb_generate_id(c);
    // In the order of the value-mask bits.
    const std::uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE, // the server does not clear what is ours to draw
        1,                    // override-redirect
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_POINTER_MOTION,
    };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // Mapped at once: an override-redirect window gets no window-manager placement, so it shows
    // where it was put.
    xcb_map_window(c, window);
    return std::unique_ptr<XcbPopupWindow>(new XcbPopupWindow(connection, window, x, y, width, height));
}

XcbPopupWindow::XcbPopupWindow(XcbConnection& connection, xcb_window_t window, int x, int y, int width, int height)
    : connection_(connection),
      window_(window),
      x_(x),
      y_(y),
      width_(width),
      height_(height),
      surface_(connection.get(), window, connection.findVisual(connection.getScreen()->root_visual), width, height)
{
}

XcbPopupWindow::~XcbPopupWindow()
{
    // On a broken connection no request can reach the server, so nothing is sent.
    if (connection_.hasError()) {
        return;
    }
    if (grabbed_) {
        xcb_ungrab_pointer(connection_.get(), XCB_CURRENT_TIME);
    }
    xcb_destroy_window(connection_.get(), window_);
    // Flushed here because no later pump may follow to send the ungrab and the destroy.
    connection_.flush();
}

bool XcbPopupWindow::contains(int xOnScreen, int yOnScreen) const noexcept
{
    // Half-open: with x_ 100 and width_ 50, x 149 is inside and 150 outside.
    return xOnScreen >= x_ && yOnScreen >= y_ && xOnScreen < x_ + width_ && yOnScreen < y_ + height_;
}

bool XcbPopupWindow::grabPointer()
{
    if (grabbed_) {
        return true;
    }
    // Not owner events: every pointer event, on our own windows too, comes relative to the popup,
    // so a press on the frame's window reads as a press outside the list.
    const std::uint16_t events =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    const XcbReplyPtr<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
        connection_.get(),
        xcb_grab_pointer(connection_.get(), 0, window_, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    // A missing reply or a refused status leaves grabbed_ false, so a later call asks again.
    grabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    return grabbed_;
}

void XcbPopupWindow::show(cairo_surface_t* image)
{
    const CRect whole(0, 0, width_, height_);
    surface_.show(image, {&whole, 1});
}

} // namespace mivokit
