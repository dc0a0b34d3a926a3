// A push button: pressed while the left button is held over it, and reported on release.
#pragma once

#include "CControl.h"
#include "CPoint.h"

#include <cstdint>

namespace mivokit {

class CBitmap;

// The background bitmap holds two images stacked from the top, each as high as the button: the
// normal one, and the pressed one drawn while the value is the maximum. `offset` is where the
// normal image starts in the bitmap.
//
// Mouse: a left press over the button begins an edit and sets the value to the maximum; moves with
// the left button set it to the maximum while the pointer is over the button and to the minimum
// while it is not. On release the listener hears valueChanged with the maximum when the pointer is
// over the button, then (in every case) with the minimum; then the edit ends. So a listener that
// acts on the maximum acts once per click, and not at all for a release elsewhere. A press with a
// modifier key or the right button is offered to the listener's controlModifierClicked first.
// GUI thread only.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));
    // A copy is not pressed.
    CKickButton(const CKickButton& other);
    CView* newCopy() const override;

    const CPoint& getOffset() const noexcept { return offset_; }
    // The height of one of the two images: the button's height.
    CCoord getHeightOfOneImage() const noexcept { return getHeight(); }

    // Clamps the value into the range, then draws the pressed image when it is the maximum and
    // the normal one otherwise.
    void draw(CDrawContext& context) override;

    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons) override;

private:
    // Sets the value without telling the listener; redraws when it changed.
    void showValue(float value);

    CPoint offset_;
    // A left press is being followed (from its press to its release).
    bool pressed_ = false;
};

} // namespace mivokit
