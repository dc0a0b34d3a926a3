// The kit's option menu, offering its mouse events to the AAX host first.
#pragma once

#include "CSRV_AAX_Control.h"

#include "COptionMenu.h"

// Constructed as the kit's COptionMenu. Each mouse event goes to the host first
// (CSRV_AAX_Control):
// - press: the host's result; when the host leaves it, the menu remembers the kit buttons (with
//   the kit bits of the host modifiers, kRButton among them for host bit 16) as its last button
//   state and, when they hold the left button, the right button or kApple, pops up once the event
//   has been handled (kMouseDownHandledNoMoveOrUp); otherwise kMouseEventNotHandled;
// - release: in an edit the host's result (not handled becomes kMouseEventNotImplemented); else
//   handled. The kit menu's own release is not called;
// - move: the host's result for a drag with the left button, not handled becoming
//   kMouseEventNotImplemented; while the menu takes no mouse input (locked), not offered to the
//   host (kMouseEventNotImplemented).
// Host GUI thread only.
class AAX_COptionMenu : public CSRV_AAX_Control, public mivokit::COptionMenu
{
public:
    using mivokit::COptionMenu::COptionMenu;
    AAX_COptionMenu(const AAX_COptionMenu& other) = default;
    mivokit::CView* newCopy() const override { return new AAX_COptionMenu(*this); }

    mivokit::MouseEventResult onMouseDown(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
    mivokit::MouseEventResult onMouseUp(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
    mivokit::MouseEventResult onMouseMoved(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
};
