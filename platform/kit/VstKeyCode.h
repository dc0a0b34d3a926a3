// A key press as the kit passes it to views: the VST 2.4 key record.
#pragma once

#include <cstdint>

namespace mivokit {

// Keys without a character of their own. The numbers are those of the VST 2.4 interface, through
// which a host hands keys to a plug-in editor (effEditKeyDown: character, virtual key, modifiers),
// so they must not change.
enum VstVirtualKey : std::uint8_t {
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_CLEAR,
    VKEY_RETURN,
    VKEY_PAUSE,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_NEXT,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_SELECT,
    VKEY_PRINT,
    VKEY_ENTER,
    VKEY_SNAPSHOT,
    VKEY_INSERT,
    VKEY_DELETE,
    VKEY_HELP,
    VKEY_NUMPAD0,
    VKEY_NUMPAD1,
    VKEY_NUMPAD2,
    VKEY_NUMPAD3,
    VKEY_NUMPAD4,
    VKEY_NUMPAD5,
    VKEY_NUMPAD6,
    VKEY_NUMPAD7,
    VKEY_NUMPAD8,
    VKEY_NUMPAD9,
    VKEY_MULTIPLY,
    VKEY_ADD,
    VKEY_SEPARATOR,
    VKEY_SUBTRACT,
    VKEY_DECIMAL,
    VKEY_DIVIDE,
    VKEY_F1,
    VKEY_F2,
    VKEY_F3,
    VKEY_F4,
    VKEY_F5,
    VKEY_F6,
    VKEY_F7,
    VKEY_F8,
    VKEY_F9,
    VKEY_F10,
    VKEY_F11,
    VKEY_F12,
    VKEY_NUMLOCK,
    VKEY_SCROLL,
    VKEY_SHIFT,
    VKEY_CONTROL,
    VKEY_ALT,
    VKEY_EQUALS,
};

// Modifier bits of a key record (VST 2.4 values as well).
enum VstModifierKey : std::uint8_t {
    MODIFIER_SHIFT = 1,
    MODIFIER_ALTERNATE = 2,
    MODIFIER_COMMAND = 4, // the platform's command key: Control on Windows and Linux
    MODIFIER_CONTROL = 8, // the Control key of a Mac keyboard
};

// One key press: a character key carries its character (and virt 0), a key without a character
// carries its virtual key (and character 0).
struct VstKeyCode {
    std::int32_t character = 0;
    std::uint8_t virt = 0;     // a VstVirtualKey, or 0
    std::uint8_t modifier = 0; // VstModifierKey bits

    constexpr bool operator==(const VstKeyCode&) const noexcept = default;
};

// What onKeyDown and onKeyUp answer.
inline constexpr std::int32_t kKeyHandled = 1;
inline constexpr std::int32_t kKeyNotHandled = -1;

} // namespace mivokit
