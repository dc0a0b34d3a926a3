// X pointer events as the kit's button states and wheel steps.
#pragma once

#include "MouseEvents.h"

#include <xcb/xproto.h>

#include <cstdint>
#include <optional>

namespace mivokit {

// The kit's bit for X pointer button `button`: 1 left, 2 middle, 3 right, 8 and 9 (back and
// forward) the fourth and fifth button; 0 for the wheel (4 to 7) and any other.
std::int32_t buttonBitFromX(xcb_button_t button);

// The modifier keys of an X state mask: Shift, Control, Mod1 (Alt) and Mod4 (Super, the kit's
// kApple).
std::int32_t modifiersFromX(std::uint16_t state);

// The buttons held and the modifier keys of an X state mask, as a motion event reports them.
CButtonState buttonStateFromX(std::uint16_t state);

// Wheel steps of a press of X button `button`: +1 for 4 (away from the user), -1 for 5; nothing for
// every other button, the sideways wheel (6 and 7) included.
std::optional<float> wheelStepsFromX(xcb_button_t button);

// Tells a press that completes a double click: the same button pressed again within
// kDoubleClickMs of the last press, no more than kDoubleClickSlopPixels away in either direction.
// The press after a double click starts afresh.
class DoubleClickTracker {
public:
    static constexpr std::uint32_t kDoubleClickMs = 400;
    static constexpr int kDoubleClickSlopPixels = 4;

    // `timeMs`: the X server's millisecond time of the press (it wraps at 2^32).
    bool isDoubleClick(xcb_button_t button, std::uint32_t timeMs, int x, int y);

private:
    bool havePress_ = false;
    xcb_button_t button_ = 0;
    std::uint32_t timeMs_ = 0;
    int x_ = 0;
    int y_ = 0;
};

} // namespace mivokit
