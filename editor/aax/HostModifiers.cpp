/*
 * Converts modifier bits between the kit's button state and the host's modifier mask through one
 * table of five pairs, so the two directions mirror each other. Bits outside the table are dropped
 * either way.
 */
#include "HostModifiers.h"

#include <array>
#include <utility>

namespace aaxeditor {

namespace {

using mivoaax::HostModifier;

// Each kit bit with the host bit that stands for the same key or button.
constexpr std::array<std::pair<std::int32_t, std::uint32_t>, 5> kModifierPairs{{
    {mivokit::kShift, mivoaax::kHostModifierShift},
    {mivokit::kApple, mivoaax::kHostModifierCommand},
    {mivokit::kAlt, mivoaax::kHostModifierOption},
    {mivokit::kControl, mivoaax::kHostModifierControl},
    {mivokit::kRButton, mivoaax::kHostModifierSecondaryButton},
}};

} // namespace

std::uint32_t hostModifiersOf(const mivokit::CButtonState& buttons) noexcept
{
    std::uint32_t host = 0;
    // Each kit bit that is set adds its paired host bit. For example, kShift with kRButton gives
    // the shift and secondary-button host bits.
    for (const auto& [kit, hostBit] : kModifierPairs) {
        if (buttons.has(kit)) {
            host |= hostBit;
        }
    }
    return host;
}

std::int32_t kitBitsOf(std::uint32_t hostModifiers) noexcept
{
    std::int32_t kit = 0;
    // Host bits outside the table are ignored, so unknown host modifiers add nothing for the kit.
    for (const auto& [kitBit, hostBit] : kModifierPairs) {
        if ((hostModifiers & hostBit) != 0) {
            kit |= kitBit;
        }
    }
    return kit;
}

} // namespace aaxeditor
