// A switch: each click turns it on or off.
#pragma once

#include "CControl.h"
#include "CPoint.h"

#include <cstdint>

namespace mivokit {

class CBitmap;

// The background bitmap holds two images stacked from the top, each as high as the button: off,
// then on. The button is on while its value is the maximum (a value from outside that lies below
// it shows as off).
//
// Mouse: a left press turns it over (on becomes the minimum, off the maximum) as one edit,
// telling the listener once, and asks for no moves or release. A press with a modifier key or the
// right button is offered to the listener's controlModifierClicked first. The button wants focus,
// so a click makes it the frame's focus view.
// GUI thread only.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
    CView* newCopy() const override;

    const CPoint& getOffset() const noexcept { return offset_; }
    bool isOn() const noexcept { return getValue() >= getMax(); }

    void draw(CDrawContext& context) override;
    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;

private:
    CPoint offset_;
};

} // namespace mivokit
