#include "XcbHeldKeys.h"

namespace mivokit {

void XcbHeldKeys::setDown(const std::array<std::uint8_t, 32>& keymap)
{
    held_.reset();
    released_.reset();
    for (std::size_t keycode = 0; keycode < held_.size(); ++keycode) {
        held_[keycode] = ((keymap[keycode / 8] >> (keycode % 8)) & 1) != 0;
    }
}

bool XcbHeldKeys::passPress(xcb_keycode_t keycode, xcb_timestamp_t time)
{
    if (!held_[keycode]) {
        return true;
    }
    if (released_[keycode] && releasedAt_[keycode] != time) {
        // Let go, and pressed again: this press is the window's own.
        held_[keycode] = false;
        released_[keycode] = false;
        return true;
    }
    return false;
}

bool XcbHeldKeys::passRelease(xcb_keycode_t keycode, xcb_timestamp_t time)
{
    if (!held_[keycode]) {
        return true;
    }
    released_[keycode] = true;
    releasedAt_[keycode] = time;
    return false;
}

} // namespace mivokit
