/*
 * Offers each mouse event on the option menu to the host first. Only a press can fall back to the
 * kit's popup; release and move never call the kit menu's own handlers.
 */
#include "AAX_COptionMenu.h"

using mivokit::CButtonState;
using mivokit::CPoint;
using mivokit::MouseEventResult;

namespace
{
// Only kMouseEventNotHandled changes. Every other result, handled included, passes through
// unchanged.
MouseEventResult notHandledAsNotImplemented(MouseEventResult result)
{
    return result == mivokit::kMouseEventNotHandled ? mivokit::kMouseEventNotImplemented : result;
}
} // namespace

MouseEventResult AAX_COptionMenu::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    const std::uint32_t modifiers = HostModifiersFor(buttons);
    const MouseEventResult result = HostMouseDown(where, modifiers);
    if (result != mivokit::kMouseEventNotHandled)
    {
        return result;
    }
    // kRButton is added here only, after the host declined the press, so a host secondary-button
    // modifier can still open the menu.
    return popupAfterEvent(KitButtonsFor(buttons, modifiers, true)) ? mivokit::kMouseDownHandledNoMoveOrUp
                                                                    : mivokit::kMouseEventNotHandled;
}

MouseEventResult AAX_COptionMenu::onMouseUp(const CPoint& where, const CButtonState& buttons)
{
    const MouseEventResult result = HostMouseUp(where, HostModifiersFor(buttons));
    // Outside an edit the release is reported handled, whether or not the host took it.
    return isEditing() ? notHandledAsNotImplemented(result) : mivokit::kMouseEventHandled;
}

MouseEventResult AAX_COptionMenu::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    // A locked menu offers the host no drag: the host would set the parameter from it.
    if (!getMouseEnabled())
    {
        return mivokit::kMouseEventNotImplemented;
    }
    const std::uint32_t modifiers = HostModifiersFor(buttons);
    return notHandledAsNotImplemented(HostMouseDrag(where, modifiers, KitButtonsFor(buttons, modifiers)));
}
