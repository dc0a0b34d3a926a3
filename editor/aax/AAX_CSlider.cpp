#include "AAX_CSlider.h"

using mivokit::CButtonState;
using mivokit::CPoint;
using mivokit::MouseEventResult;

MouseEventResult AAX_CSlider::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    const std::uint32_t modifiers = HostModifiersFor(buttons);
    const MouseEventResult result = HostMouseDown(where, modifiers);
    if (result != mivokit::kMouseEventNotHandled)
    {
        return result;
    }
    return CSlider::onMouseDown(where, KitButtonsFor(buttons, modifiers));
}

MouseEventResult AAX_CSlider::onMouseUp(const CPoint& where, const CButtonState& buttons)
{
    const std::uint32_t modifiers = HostModifiersFor(buttons);
    const MouseEventResult result = HostMouseUp(where, modifiers);
    if (!isEditing())
    {
        return mivokit::kMouseEventHandled;
    }
    // The kit's drag ends whatever the host answers: an edit left open would keep the host's
    // touch of the parameter until the next gesture.
    CSlider::onMouseUp(where, KitButtonsFor(buttons, modifiers));
    return result != mivokit::kMouseEventNotHandled ? result : mivokit::kMouseEventHandled;
}

MouseEventResult AAX_CSlider::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    // A slider locked during a drag offers the host no more of it: the host would set the
    // parameter from it.
    if (!getMouseEnabled())
    {
        return CSlider::onMouseMoved(where, buttons);
    }
    const std::uint32_t modifiers = HostModifiersFor(buttons);
    const CButtonState kitButtons = KitButtonsFor(buttons, modifiers);
    const MouseEventResult result = HostMouseDrag(where, modifiers, kitButtons);
    if (result != mivokit::kMouseEventNotHandled)
    {
        return result;
    }
    return CSlider::onMouseMoved(where, kitButtons);
}
