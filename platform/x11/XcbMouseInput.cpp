/*
 * Maps X state bits and button numbers to the kit's bits through fixed tables and switches;
 * DoubleClickTracker keeps the last press to compare the next one against.
 */
#include "XcbMouseInput.h"

#include "BitPairs.h"

#include <cstdlib>

namespace mivokit {

namespace {

// Fixed bits, not read from the server's modifier map.
constexpr BitPair kModifierBits[] = {
    {XCB_MOD_MASK_SHIFT, kShift},
    {XCB_MOD_MASK_CONTROL, kControl},
    {XCB_MOD_MASK_1, kAlt},
    {XCB_MOD_MASK_4, kApple}, // Super
};

// The state mask has bits for the first five buttons only, and 4 and 5 are the wheel.
constexpr BitPair kHeldButtonBits[] = {
    {XCB_BUTTON_MASK_1, kLButton},
    {XCB_BUTTON_MASK_2, kMButton},
    {XCB_BUTTON_MASK_3, kRButton},
};

} // namespace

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
    return static_cast<std::int32_t>(translateBits(state, kModifierBits, true));
}

CButtonState buttonStateFromX(std::uint16_t state)
{
    return modifiersFromX(state) | static_cast<std::int32_t>(translateBits(state, kHeldButtonBits, true));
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
    // The difference is unsigned, so it holds across the clock's wrap: a press at 4294967200 and
    // the next at 100 are 196 ms apart.
    const bool isDouble = havePress_ && button == button_ && timeMs - timeMs_ <= kDoubleClickMs &&
                          std::abs(x - x_) <= kDoubleClickSlopPixels && std::abs(y - y_) <= kDoubleClickSlopPixels;
    // After a double click there is no press to pair with, so a third quick press starts a new
    // pair; its time and place are still kept.
    havePress_ = !isDouble;
    button_ = button;
    timeMs_ = timeMs;
    x_ = x;
    y_ = y;
    return isDouble;
}

} // namespace mivokit
