// Button-state bits of mouse events and the results a view gives back for them.
#pragma once

#include <cstdint>

namespace mivokit {

// Bits of a button state: the pressed mouse buttons and the modifier keys held with them.
// kRButton, kShift, kControl, kAlt and kApple keep the values plug-in hosts map to their own
// modifier bits; the other buttons use free bits.
enum ButtonStateBits : std::int32_t {
    kLButton = 0x01,
    kMButton = 0x02,
    kDoubleClick = 0x04, // the press is the second of a double click
    kRButton = 0x08,
    kShift = 0x10,
    kControl = 0x20,
    kAlt = 0x40,
    kApple = 0x80,       // the platform's command key (the Windows/super key on Linux)
    kButton4 = 0x100,
    kButton5 = 0x200,
};

// The five mouse buttons, and the modifier keys.
inline constexpr std::int32_t kMouseButtons = kLButton | kMButton | kRButton | kButton4 | kButton5;
inline constexpr std::int32_t kModifierKeys = kShift | kControl | kAlt | kApple;

class CButtonState {
public:
    constexpr CButtonState(std::int32_t bits = 0) noexcept : bits_(bits) {}

    constexpr std::int32_t getBits() const noexcept { return bits_; }
    constexpr std::int32_t getButtons() const noexcept { return bits_ & kMouseButtons; }
    constexpr std::int32_t getModifiers() const noexcept { return bits_ & kModifierKeys; }

    // True when any of `bits` is set.
    constexpr bool has(std::int32_t bits) const noexcept { return (bits_ & bits) != 0; }
    // True when the left button is the only mouse button pressed (modifiers aside).
    constexpr bool isLeftButtonOnly() const noexcept { return getButtons() == kLButton; }

    constexpr CButtonState& operator|=(std::int32_t bits) noexcept
    {
        bits_ |= bits;
        return *this;
    }
    constexpr bool operator==(const CButtonState& other) const noexcept = default;

private:
    std::int32_t bits_;
};

// What a view did with a mouse event.
enum MouseEventResult : std::int32_t {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    kMouseDownHandledNoMoveOrUp = 3, // the press is handled; send no move or release of this click
};

} // namespace mivokit
