/*
 * Runs the switch: each left click flips the value between minimum and maximum inside one edit and
 * tells the listener once, and draw picks the off or on image from isOn.
 */
#include "COnOffButton.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "StackedImages.h"

namespace mivokit {

COnOffButton::COnOffButton(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset)
{
    setWantsFocus(true);
}

CView* COnOffButton::newCopy() const
{
    return new COnOffButton(*this);
}

void COnOffButton::draw(CDrawContext& context)
{
    if (CBitmap* background = getBackground()) {
        drawStackedImage(context, *background, getViewSize(), offset_, getHeight(), isOn() ? 1 : 0);
    }
    setDirty(false);
}

MouseEventResult COnOffButton::onMouseDown(const CPoint& /*where*/, const CButtonState& buttons)
{
    if (listenerTookModifierClick(buttons)) {
        return kMouseDownHandledNoMoveOrUp;
    }
    if (!buttons.has(kLButton)) {
        return kMouseEventNotHandled;
    }
    beginEdit();
    // isOn tests value >= max, so any value below the maximum counts as off and a click sets the
    // maximum.
    setValue(isOn() ? getMin() : getMax());
    invalid();
    valueChanged();
    endEdit();
    // The toggle is finished on the press, so no moves or release are asked for.
    return kMouseDownHandledNoMoveOrUp;
}

} // namespace mivokit
