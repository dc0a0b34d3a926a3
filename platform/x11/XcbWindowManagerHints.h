// What a top-level window tells the window manager: title, class, size, icon, protocols, state.
#pragma once

#include "XcbConnection.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace mivokit {

// Writes the ICCCM and EWMH properties of one top-level window. Nothing waits for the server,
// except reading properties back (setAlwaysOnTop, windowManagerRuns).
// GUI thread only.
class XcbWindowManagerHints {
public:
    XcbWindowManagerHints(XcbConnection& connection, xcb_window_t window) : connection_(connection), window_(window) {}

    // _NET_WM_NAME in UTF-8, and WM_NAME in Latin-1 for window managers that know no other
    // (characters beyond Latin-1 become '?'). Bytes that are not UTF-8 show as U+FFFD.
    void setTitle(std::string_view utf8Title);
    // WM_CLASS: the instance name, then the class name.
    void setClass(std::string_view instanceName, std::string_view className);
    // WM_NORMAL_HINTS with minimum = maximum = the size (pixels): the window cannot be resized.
    void setFixedSize(int width, int height);
    // WM_NORMAL_HINTS with a position the program chose (the window manager may still place it).
    void setPosition(int x, int y, int width, int height, bool fixedSize);
    // WM_PROTOCOLS holding WM_DELETE_WINDOW: the window manager's close button sends that message
    // instead of destroying the window.
    void takeDeleteWindow();
    // True when `event` is the window manager's WM_DELETE_WINDOW for this window.
    bool isDeleteWindow(const xcb_client_message_event_t& event);
    // _NET_WM_WINDOW_TYPE: a dialog (a message box) or a normal window.
    void setDialogType();

    // _NET_WM_ICON from square PNG images, each as the CARDINAL list width, height, then its
    // pixels as non-premultiplied ARGB, row by row. Images that do not decode are left out; false
    // when none did.
    bool setIcon(std::span<const std::span<const std::uint8_t>> pngImages);

    // _NET_WM_STATE_ABOVE on or off. Once a window is mapped only the window manager may change its
    // state, so a mapped window asks it with a client message to the root; before that, or with no
    // window manager running to ask, the property is written directly.
    void setAlwaysOnTop(bool above, bool mapped);

    // True when an EWMH window manager runs: the root's _NET_SUPPORTING_WM_CHECK names a window
    // whose own _NET_SUPPORTING_WM_CHECK names itself.
    bool windowManagerRuns();

private:
    void replaceAtoms(xcb_atom_t property, std::span<const xcb_atom_t> atoms);

    XcbConnection& connection_;
    xcb_window_t window_;
};

// Latin-1 bytes of UTF-8 text; characters beyond Latin-1, and bytes that are not UTF-8, become '?'.
std::string utf8ToLatin1(std::string_view utf8);
// UTF-8 text of Latin-1 bytes.
std::string latin1ToUtf8(std::string_view latin1);

} // namespace mivokit
