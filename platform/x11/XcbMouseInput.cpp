#include "XcbMouseInput.h"

#include <cstdlib>

namespace mivokit {

std::int32_t buttonBitFromX(xcb_button_t button)
{
    switch (button) {
    case 1:
        return kLButton;
    case 2:
        return kMButton;
    case 3:
        return kRButton;
    case 8:
        return kButton4;
    case 9:
        return kButton5;
    default:
        return 0;
    }
}

std::int32_t modifiersFromX(std::uint16_t state)
{
    std::int32_t bits = 0;
    if ((state & XCB_MOD_MASK_SHIFT) != 0) {
        bits |= kShift;
    }
    if ((state & XCB_MOD_MASK_CONTROL) != 0) {
        bits |= kControl;
    }
    if ((state & XCB_MOD_MASK_1) != 0) {
        bits |= kAlt;
    }
    if ((state & XCB_MOD_MASK_4) != 0) {
        bits |= kApple;
    }
    return bits;
}

CButtonState buttonStateFromX(std::uint16_t state)
{
    std::int32_t bits = modifiersFromX(state);
    if ((state & XCB_BUTTON_MASK_1) != 0) {
        bits |= kLButton;
    }
    if ((state & XCB_BUTTON_MASK_2) != 0) {
        bits |= kMButton;
    }
    if ((state & XCB_BUTTON_MASK_3) != 0) {
        bits |= kRButton;
    }
    return bits;
}

std::optional<float> wheelStepsFromX(xcb_button_t button)
{
    switch (button) {
    case 4:
        return 1.0f;
    case 5:
        return -1.0f;
    default:
        return std::nullopt;
    }
}

bool DoubleClickTracker::isDoubleClick(xcb_button_t button, std::uint32_t timeMs, int x, int y)
{
    const bool isDouble = havePress_ && button == button_ && timeMs - timeMs_ <= kDoubleClickMs &&
                          std::abs(x - x_) <= kDoubleClickSlopPixels && std::abs(y - y_) <= kDoubleClickSlopPixels;
    havePress_ = !isDouble;
    button_ = button;
    timeMs_ = timeMs;
    x_ = x;
    y_ = y;
    return isDouble;
}

} // namespace mivokit
