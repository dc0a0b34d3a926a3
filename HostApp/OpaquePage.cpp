/*
 * Makes a page container stop the mouse: presses, moves and wheel turns go to its children first,
 * and whatever they leave is reported as handled, so nothing under the page gets it.
 */
#include "OpaquePage.h"

namespace {

// Both results count as a child having taken the event; any other result is replaced.
bool isTaken(mivokit::MouseEventResult result)
{
    return result == mivokit::kMouseEventHandled || result == mivokit::kMouseDownHandledNoMoveOrUp;
}

} // namespace

OpaquePage::OpaquePage(const mivokit::CRect& size, const mivokit::CColor& background) : CViewContainer(size)
{
    setTransparency(false);
    setBackgroundColor(background);
}

mivokit::MouseEventResult OpaquePage::onMouseDown(const mivokit::CPoint& where, const mivokit::CButtonState& buttons)
{
    const mivokit::MouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    // The bare page takes the press, and asks for neither its moves nor its release.
    return isTaken(result) ? result : mivokit::kMouseDownHandledNoMoveOrUp;
}

mivokit::MouseEventResult OpaquePage::onMouseMoved(const mivokit::CPoint& where, const mivokit::CButtonState& buttons)
{
    const mivokit::MouseEventResult result = CViewContainer::onMouseMoved(where, buttons);
    return isTaken(result) ? result : mivokit::kMouseEventHandled;
}

bool OpaquePage::onWheel(const mivokit::CPoint& where, float distance, const mivokit::CButtonState& buttons)
{
    CViewContainer::onWheel(where, distance, buttons);
    // True whether or not a child scrolled, so the wheel stops here.
    return true;
}
