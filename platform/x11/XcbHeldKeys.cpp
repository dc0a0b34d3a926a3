/*
 * Keeps three sets of key codes to decide, event by event, whether a key event reaches a view.
 * setDown and refresh rebuild the sets from the server's keymap, and passPress and passRelease
 * move one key between them.
 */
#include "XcbHeldKeys.h"

namespace mivokit {

namespace {

std::bitset<256> keysOf(const std::array<std::uint8_t, 32>& keymap)
{
    std::bitset<256> keys;
    for (std::size_t keycode = 0; keycode < keys.size(); ++keycode) {
        // The keymap holds key code k as bit k%8 of byte k/8; key code 38 is bit 6 of byte 4.
        keys[keycode] = ((keymap[keycode / 8] >> (keycode % 8)) & 1) != 0;
    }
    return keys;
}

} // namespace

void XcbHeldKeys::setDown(const std::array<std::uint8_t, 32>& keymap)
{
    held_ = keysOf(keymap);
    released_.reset();
    own_.reset();
}

void XcbHeldKeys::refresh(const std::array<std::uint8_t, 32>& keymap)
{
    const std::bitset<256> down = keysOf(keymap);
    own_ &= down;
    // Keys this window pressed that are still down stay its own; every other key down becomes
    // held.
    held_ = down & ~own_;
    released_.reset();
}

bool XcbHeldKeys::passPress(xcb_keycode_t keycode, xcb_timestamp_t time)
{
    if (!held_[keycode]) {
        own_[keycode] = true;
        return true;
    }
    // A server repeat comes as a release and a press with the same time, so only a press at
    // another time ends the hold.
    if (released_[keycode] && releasedAt_[keycode] != time) {
        // Let go, and pressed again: this press is the window's own.
        held_[keycode] = false;
        released_[keycode] = false;
        own_[keycode] = true;
        return true;
    }
    return false;
}

bool XcbHeldKeys::passRelease(xcb_keycode_t keycode, xcb_timestamp_t time)
{
    // A key that is not held belongs to the window, and its release ends that.
    if (!held_[keycode]) {
        own_[keycode] = false;
        return true;
    }
    released_[keycode] = true;
    releasedAt_[keycode] = time;
    return false;
}

} // namespace mivokit
