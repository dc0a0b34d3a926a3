// The kit's button state and an AAX host's modifier bits, both ways.
#pragma once

#include "IViewContainer.h"
#include "MouseEvents.h"

#include <cstdint>

namespace aaxeditor {

// The host bits of the kit's kShift, kApple, kAlt, kControl and kRButton (1, 2, 4, 8, 16); other
// buttons and bits have none.
std::uint32_t hostModifiersOf(const mivokit::CButtonState& buttons) noexcept;

// The kit bits of the host bits 1, 2, 4, 8 and 16 (kShift, kApple, kAlt, kControl, kRButton);
// other host bits have none.
std::int32_t kitBitsOf(std::uint32_t hostModifiers) noexcept;

} // namespace aaxeditor
