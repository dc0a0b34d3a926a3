// Keys that were down for another window when this one began to take keys, or took the focus.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <bitset>
#include <cstdint>

namespace mivokit {

// A key held down before a window took keys was pressed for another window, which may be gone by
// now (a message box answered at the press). The server repeats a held key, and the new window
// would take each repeat for a press of its own: the next box would be answered the moment it
// shows, and never be seen. So the presses of a key that was down at the start reach no view until
// the key has been let go: a press whose time differs from the key's last release is a new one.
// The releases of such a key reach no view either (its view never had the press).
//
// Key events go to the window with the focus, so a key let go while another window has it sends
// its release there: the record would keep the key held, and swallow the next real press. So the
// record is read again whenever the window takes the focus (the server's keymap then): a key no
// longer down is forgotten, a key pressed meanwhile for another window is held, and a key this
// window had the press of stays its own.
// One thread: the GUI thread of the window's connection.
class XcbHeldKeys {
public:
    // The keys down now, as the server's keymap has them (32 bytes, a bit per key code), when the
    // window begins to take keys: every one is held; any earlier record is forgotten.
    void setDown(const std::array<std::uint8_t, 32>& keymap);
    // The keys down now, when the window takes the focus: those down whose press the window had
    // stay its own, every other key down is held, and keys no longer down are forgotten.
    void refresh(const std::array<std::uint8_t, 32>& keymap);

    // Whether a press, or a release, of `keycode` at `time` is handed on.
    bool passPress(xcb_keycode_t keycode, xcb_timestamp_t time);
    bool passRelease(xcb_keycode_t keycode, xcb_timestamp_t time);

private:
    std::bitset<256> held_;      // down for another window, no new press seen since
    std::bitset<256> released_;  // of those, released at releasedAt_
    std::bitset<256> own_;       // pressed for this window and not released since
    std::array<xcb_timestamp_t, 256> releasedAt_{};
};

} // namespace mivokit
