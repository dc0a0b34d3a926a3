#include "XcbCursors.h"

#include <span>

namespace mivokit {

namespace {

// Theme names first (the freedesktop cursor names), then names of the X cursor font, which every
// server has.
std::span<const char* const> namesOf(CCursorType type)
{
    static constexpr const char* kWait[] = {"wait", "watch"};
    static constexpr const char* kHorizontalResize[] = {"ew-resize", "sb_h_double_arrow"};
    static constexpr const char* kVerticalResize[] = {"ns-resize", "sb_v_double_arrow"};
    static constexpr const char* kMove[] = {"move", "fleur"};
    static constexpr const char* kCopy[] = {"copy", "plus"};
    static constexpr const char* kNotAllowed[] = {"not-allowed", "crossed_circle", "circle"};
    static constexpr const char* kHand[] = {"pointer", "hand2"};
    static constexpr const char* kIBeam[] = {"text", "xterm"};
    switch (type) {
    case CCursorType::Wait:
        return kWait;
    case CCursorType::HorizontalResize:
        return kHorizontalResize;
    case CCursorType::VerticalResize:
        return kVerticalResize;
    case CCursorType::Move:
        return kMove;
    case CCursorType::Copy:
        return kCopy;
    case CCursorType::NotAllowed:
        return kNotAllowed;
    case CCursorType::Hand:
        return kHand;
    case CCursorType::IBeam:
        return kIBeam;
    case CCursorType::Default:
        break;
    }
    return {};
}

} // namespace

XcbCursors::XcbCursors(xcb_connection_t* connection, xcb_screen_t* screen) : connection_(connection)
{
    if (xcb_cursor_context_new(connection, screen, &context_) < 0) {
        context_ = nullptr;
    }
}

XcbCursors::~XcbCursors()
{
    if (xcb_connection_has_error(connection_) == 0) {
        for (const xcb_cursor_t cursor : cursors_) {
            if (cursor != XCB_CURSOR_NONE) {
                xcb_free_cursor(connection_, cursor);
            }
        }
    }
    if (context_ != nullptr) {
        xcb_cursor_context_free(context_);
    }
}

xcb_cursor_t XcbCursors::get(CCursorType type)
{
    const auto index = static_cast<std::size_t>(type);
    if (index >= kTypes || context_ == nullptr) {
        return XCB_CURSOR_NONE;
    }
    if (!loaded_[index]) {
        loaded_[index] = true;
        for (const char* name : namesOf(type)) {
            cursors_[index] = xcb_cursor_load_cursor(context_, name);
            if (cursors_[index] != XCB_CURSOR_NONE) {
                break;
            }
        }
    }
    return cursors_[index];
}

} // namespace mivokit
