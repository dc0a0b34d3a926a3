// Shows one frame of a strip of stacked images, chosen by the value: a lamp, a two-state picture.
#pragma once

#include "CControl.h"
#include "CPoint.h"

#include <cstdint>

namespace mivokit {

class CBitmap;

// The background bitmap holds N frames stacked from `offset` down, each as high as the view. The view
// shows frame round(v x (N - 1)) of the normalised value v, so with four frames the values 0, 1/3,
// 2/3 and 1 show frames 0 to 3.
//
// Values come from outside (normalised floats of the plug-in): setValue clamps them into the
// range and ignores NaN, so no value ever turns into a frame outside the strip.
// Takes no mouse input. GUI thread only.
class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
    CView* newCopy() const override;

    void setValue(float value) override;

    // N: the whole frames of the view's height in the bitmap below the offset, 0 without a bitmap.
    int getNumberOfFrames() const noexcept;
    // The frame the value shows, 0 to N - 1 (0 when there are none).
    int getCurrentFrame() const noexcept;

    void draw(CDrawContext& context) override;

private:
    CPoint offset_;
};

// The frame of `count` that the normalised value `normalised` shows: round(v x (count - 1)), with
// v clamped to [0, 1] and NaN taken as 0; 0 when count is below 1.
int frameForNormalisedValue(float normalised, int count) noexcept;

} // namespace mivokit
