// The mouse cursors of one X connection.
#pragma once

#include "CCursorType.h"

#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>

#include <array>

namespace mivokit {

// Loads each cursor through xcb-cursor when first asked for: from the user's cursor theme, else
// from the server's cursor font, trying the names of the shape in turn. Kept until the connection
// closes.
// One thread: the GUI thread of its connection.
class XcbCursors {
public:
    XcbCursors(xcb_connection_t* connection, xcb_screen_t* screen);
    ~XcbCursors();
    XcbCursors(const XcbCursors&) = delete;
    XcbCursors& operator=(const XcbCursors&) = delete;

    // The cursor of `type`; XCB_CURSOR_NONE (the parent window's cursor) for Default, and for a
    // shape that neither the theme nor the cursor font has.
    xcb_cursor_t get(CCursorType type);

private:
    static constexpr std::size_t kTypes = static_cast<std::size_t>(CCursorType::IBeam) + 1;

    xcb_connection_t* connection_;
    xcb_cursor_context_t* context_ = nullptr;
    std::array<xcb_cursor_t, kTypes> cursors_{};
    std::array<bool, kTypes> loaded_{};
};

} // namespace mivokit
