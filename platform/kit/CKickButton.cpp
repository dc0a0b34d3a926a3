/*
 * Runs the push button's press cycle. onMouseDown starts an edit and shows the maximum,
 * onMouseMoved follows whether the pointer stays over the button, and onMouseUp reports the
 * outcome and ends the edit. pressed_ links the three calls, so moves and releases without a press
 * of this button are left to other views. draw picks one of two stacked images from the value.
 */
#include "CKickButton.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "StackedImages.h"

namespace mivokit {

CKickButton::CKickButton(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                         const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset)
{
}

CKickButton::CKickButton(const CKickButton& other) : CControl(other), offset_(other.offset_) {}

CView* CKickButton::newCopy() const
{
    return new CKickButton(*this);
}

void CKickButton::draw(CDrawContext& context)
{
    bounceValue();
    if (CBitmap* background = getBackground()) {
        // Image 1, the pressed one, is used only when the value equals the maximum; any other
        // value shows image 0.
        const int image = getValue() == getMax() ? 1 : 0;
        drawStackedImage(context, *background, getViewSize(), offset_, getHeightOfOneImage(), image);
    }
    setDirty(false);
}

void CKickButton::showValue(float value)
{
    if (value != getValue()) {
        setValue(value);
        invalid();
    }
}

MouseEventResult CKickButton::onMouseDown(const CPoint& /*where*/, const CButtonState& buttons)
{
    // Swallowing further buttons here keeps beginEdit from being called a second time within one
    // press.
    if (pressed_) {
        return kMouseEventHandled; // a further button during the press
    }
    if (listenerTookModifierClick(buttons)) {
        return kMouseDownHandledNoMoveOrUp;
    }
    if (!buttons.has(kLButton)) {
        return kMouseEventNotHandled;
    }
    pressed_ = true;
    beginEdit();
    showValue(getMax());
    return kMouseEventHandled;
}

MouseEventResult CKickButton::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    if (!pressed_) {
        return kMouseEventNotHandled;
    }
    if (buttons.has(kLButton)) {
        // Moves with the left button released change nothing, but the press stays followed until
        // the release.
        showValue(getViewSize().pointInside(where) ? getMax() : getMin());
    }
    return kMouseEventHandled;
}

MouseEventResult CKickButton::onMouseUp(const CPoint& where, const CButtonState& /*buttons*/)
{
    if (!pressed_) {
        return kMouseEventNotHandled;
    }
    pressed_ = false;
    if (getViewSize().pointInside(where)) {
        // setValue does not redraw; the redraw comes from showValue(getMin()) below when the value
        // changes.
        setValue(getMax());
        valueChanged();
    }
    showValue(getMin());
    // valueChanged is sent even when showValue found the minimum already set, so the listener
    // always hears the minimum before endEdit.
    valueChanged();
    endEdit();
    return kMouseEventHandled;
}

} // namespace mivokit
