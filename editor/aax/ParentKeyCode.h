// The key codes under which the AAX editor's frame hands keys it did not use to its window.
#pragma once

#include "VstKeyCode.h"

#include <cstdint>

namespace aaxeditor {

// The Windows virtual-key code of a key's kit virtual key: back 8, tab 9, clear 12, return 13,
// pause 19, escape 27, space 32, page up 33, page down 34, end 35, home 36, left/up/right/down
// 37-40, select 41, print 42, snapshot 44, insert 45, delete 46, help 47, numeric pad 0-9 96-105,
// multiply 106, add 107, separator 108, subtract 109, decimal 110, divide 111, F1-F12 112-123,
// num lock 144, scroll lock 145, shift 16, control 17, alt 18. Exceptions kept from the hosts'
// contract: next and enter give 0, equals gives 57; a character key (no virtual key) gives 0.
std::uint32_t windowsKeyCodeOf(const mivokit::VstKeyCode& key) noexcept;

// The key press that carries a Windows key code to a window of this platform: the kit virtual key
// whose code it is, the digit character for 48 to 57 (so equals arrives as '9'), and the empty
// key for 0 and every other code.
mivokit::VstKeyCode keyOfWindowsKeyCode(std::uint32_t code) noexcept;

} // namespace aaxeditor
