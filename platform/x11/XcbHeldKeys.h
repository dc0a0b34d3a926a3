// Keys that were already down when a window began to take keys.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <bitset>
#include <cstdint>

namespace mivokit {

// A key held down before a window took keys was pressed for another window, which may be gone by
// now (a message box answered at the press). The server repeats a held key as a release and a
// press with the same time stamp, and the new window would take each repeat for a press of its
// own: the next box would be answered the moment it shows, and never be seen. So the presses of a
// key that was down at the start reach no view until the key has been let go: a press whose time
// differs from the key's last release is a new one. The releases of such a key reach no view
// either (its view never had the press).
// One thread: the GUI thread of the window's connection.
class XcbHeldKeys {
public:
    // The keys down now, as the server's keymap has them (32 bytes, a bit per key code); any
    // earlier record is forgotten.
    void setDown(const std::array<std::uint8_t, 32>& keymap);

    // Whether a press, or a release, of `keycode` at `time` is handed on.
    bool passPress(xcb_keycode_t keycode, xcb_timestamp_t time);
    bool passRelease(xcb_keycode_t keycode, xcb_timestamp_t time);

private:
    std::bitset<256> held_;      // down at the start, no new press seen since
    std::bitset<256> released_;  // of those, released at releasedAt_
    std::array<xcb_timestamp_t, 256> releasedAt_{};
};

} // namespace mivokit
