/*
 * Maps each cursor type to a list of names and loads the first name the xcb-cursor context finds,
 * once per type. get caches both the cursor and the fact that the type was tried, so a missing
 * shape is never looked up again. The destructor frees loaded cursors only while the connection
 * works, and frees the context whenever one was made.
 */
#include "XcbCursors.h"

#include <iterator>
#include <span>

namespace mivokit {

namespace {

// Theme names first (the freedesktop cursor names), then names of the X cursor font, which every
// server has; by CCursorType, Default (the parent window's cursor) first.
constexpr const char* kWait[] = {"wait", "watch"};
constexpr const char* kHorizontalResize[] = {"ew-resize", "sb_h_double_arrow"};
constexpr const char* kVerticalResize[] = {"ns-resize", "sb_v_double_arrow"};
constexpr const char* kMove[] = {"move", "fleur"};
constexpr const char* kCopy[] = {"copy", "plus"};
constexpr const char* kNotAllowed[] = {"not-allowed", "crossed_circle", "circle"};
constexpr const char* kHand[] = {"pointer", "hand2"};
constexpr const char* kIBeam[] = {"text", "xterm"};
constexpr std::span<const char* const> kNames[] = {
    {}, kWait, kHorizontalResize, kVerticalResize, kMove, kCopy, kNotAllowed, kHand, kIBeam,
};
// The tables are indexed by the enum's value, so these asserts tie their count and positions to
// CCursorType; a new type needs its name list here, in enum order.
static_assert(std::size(kNames) == static_cast<std::size_t>(CCursorType::IBeam) + 1);
static_assert(static_cast<int>(CCursorType::Default) == 0 && static_cast<int>(CCursorType::NotAllowed) == 6);

} // namespace

XcbCursors::XcbCursors(xcb_connection_t* connection, xcb_screen_t* screen) : connection_(connection)
{
    // Without a context, get gives XCB_CURSOR_NONE for every type.
    if (xcb_cursor_context_new(connection, screen, &context_) < 0) {
        context_ = nullptr;
    }
}

XcbCursors::~XcbCursors()
{
    // A broken connection takes no requests, so freeing the cursors is skipped.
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
    // An out-of-range value cast to CCursorType gives no cursor instead of reading past the
    // tables.
    if (index >= kTypes || context_ == nullptr) {
        return XCB_CURSOR_NONE;
    }
    if (!loaded_[index]) {
        // Set before loading, so a type whose names all fail is tried once and stays
        // XCB_CURSOR_NONE; Default's empty list leaves it there too.
        loaded_[index] = true;
        for (const char* name : kNames[index]) {
            // For NotAllowed this tries "not-allowed", then "crossed_circle", then "circle".
            cursors_[index] = xcb_cursor_load_cursor(context_, name);
            if (cursors_[index] != XCB_CURSOR_NONE) {
                break;
            }
        }
    }
    return cursors_[index];
}

} // namespace mivokit
