// The kit's slider, offering its mouse events to the AAX host first.
#pragma once

#include "CSRV_AAX_Control.h"

#include "CSlider.h"

// Constructed as the kit's CSlider. Each mouse event goes to the host first (CSRV_AAX_Control),
// with the host modifiers of the kit's buttons and of the container's GetModifiers; the kit's
// slider gets the event, with the kit bits of those modifiers added, only when the host leaves it:
// - press: the host's result, or the kit slider's press;
// - move: offered to the host only with the left button down; the host's result, or the kit's move;
//   while the slider takes no mouse input (locked), only the kit's move, which changes nothing;
// - release: a drag the kit slider follows always ends here (its edit ends, so the host hears the
//   gesture's end); the answer is the host's result, or handled when the host left it.
// Host GUI thread only.
class AAX_CSlider : public CSRV_AAX_Control, public mivokit::CSlider
{
public:
    using mivokit::CSlider::CSlider;
    AAX_CSlider(const AAX_CSlider& other) = default;
    mivokit::CView* newCopy() const override { return new AAX_CSlider(*this); }

    mivokit::MouseEventResult onMouseDown(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
    mivokit::MouseEventResult onMouseUp(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
    mivokit::MouseEventResult onMouseMoved(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;
};
