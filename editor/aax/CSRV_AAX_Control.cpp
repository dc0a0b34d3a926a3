/*
 * Forwards mouse events to the host's view container under the stored parameter identifier and
 * maps its answers to kit results. Modifiers are translated in both directions through
 * HostModifiers. Each host call needs both container and identifier.
 */
#include "CSRV_AAX_Control.h"

#include "HostModifiers.h"

using mivokit::MouseEventResult;

void CSRV_AAX_Control::SetHighlight(bool newHighlighted, std::int32_t colour)
{
    highlighted = newHighlighted;
    highlightColour = colour;
}

MouseEventResult CSRV_AAX_Control::HostMouseDown(const mivokit::CPoint&, std::uint32_t modifiers)
{
    if (viewContainer == nullptr || parameterID == nullptr)
    {
        return mivokit::kMouseEventNotHandled;
    }
    // The point is not passed on; the host receives only the identifier and the modifiers.
    return resultOf(viewContainer->HandleParameterMouseDown(parameterID, modifiers));
}

MouseEventResult CSRV_AAX_Control::HostMouseUp(const mivokit::CPoint&, std::uint32_t modifiers)
{
    if (viewContainer == nullptr || parameterID == nullptr)
    {
        return mivokit::kMouseEventNotHandled;
    }
    return resultOf(viewContainer->HandleParameterMouseUp(parameterID, modifiers));
}

MouseEventResult CSRV_AAX_Control::HostMouseDrag(const mivokit::CPoint&, std::uint32_t modifiers,
                                                 const mivokit::CButtonState& buttons)
{
    // The button test comes first, so a move without the left button never reaches the host.
    if (!buttons.has(mivokit::kLButton) || viewContainer == nullptr || parameterID == nullptr)
    {
        return mivokit::kMouseEventNotHandled;
    }
    return resultOf(viewContainer->HandleParameterMouseDrag(parameterID, modifiers));
}

std::uint32_t CSRV_AAX_Control::HostModifiersFor(const mivokit::CButtonState& buttons)
{
    std::uint32_t modifiers = aaxeditor::hostModifiersOf(buttons);
    if (viewContainer != nullptr)
    {
        std::uint32_t hostHeld = 0;
        // A failed GetModifiers adds nothing, and the bits taken from buttons still stand.
        if (viewContainer->GetModifiers(&hostHeld) == mivoaax::kSuccess)
        {
            modifiers |= hostHeld;
        }
    }
    return modifiers;
}

mivokit::CButtonState CSRV_AAX_Control::KitButtonsFor(const mivokit::CButtonState& buttons, std::uint32_t modifiers,
                                                      bool withRightButton)
{
    std::int32_t added = aaxeditor::kitBitsOf(modifiers);
    if (!withRightButton)
    {
        // Only bits added from the host lose kRButton; a kRButton already in buttons is kept by
        // the OR below.
        added &= ~mivokit::kRButton;
    }
    return mivokit::CButtonState(buttons.getBits() | added);
}

MouseEventResult CSRV_AAX_Control::resultOf(mivoaax::Result hostAnswer) noexcept
{
    // Any answer other than kSuccess, error codes included, reads as not handled.
    return hostAnswer == mivoaax::kSuccess ? mivokit::kMouseEventHandled : mivokit::kMouseEventNotHandled;
}
