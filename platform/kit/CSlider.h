// A horizontal slider: the value follows the mouse from the left edge of its travel to the right.
#pragma once

#include "CColor.h"
#include "CControl.h"
#include "CPoint.h"

#include <cstdint>

namespace mivokit {

class CBitmap;

// The handle travels from `minPosition` to `maxPosition`: x positions in the coordinates of `size`
// (usually its left and right edges), kept relative to the slider so that they move with it. The slider draws no handle of its own:
// it draws its background bitmap (read from `offset` into the bitmap) and, by its draw style, a
// frame, a back and a value bar.
//
// Mouse, in linear mode: a left press anywhere on the slider begins an edit and sets the value from
// the x position; moves with the left button follow it, clamped to the travel; the release ends the
// edit. The listener hears valueChanged only when the value changes. A press with a modifier key
// or the right button is offered to the listener's controlModifierClicked first; when the listener
// leaves it, a left press with Control alone sets the default value, as one edit. isEditing() is
// true from the press to the release (the host-aware slider of the AAX build reads it). Switching
// the mouse input off during a drag ends the drag there: the edit ends without a further value, and
// the moves and the release that follow change nothing.
//
// Only horizontal sliders exist: kVertical, kTop and kBottom are not supported. kRight turns the
// travel round (the maximum at the left).
// GUI thread only.
class CSlider : public CControl {
public:
    // Style bits.
    enum StyleBits : std::int32_t {
        kHorizontal = 1 << 0,
        kVertical = 1 << 1,
        kLeft = 1 << 2,  // the minimum at the left
        kRight = 1 << 3, // the minimum at the right
        kTop = 1 << 4,
        kBottom = 1 << 5,
    };
    // Draw-style bits.
    enum DrawStyleBits : std::int32_t {
        kDrawFrame = 1 << 0,           // a frame round the slider in the frame colour
        kDrawBack = 1 << 1,            // the slider filled with the back colour
        kDrawValue = 1 << 2,           // a bar over the value's fraction, in the value colour
        kDrawValueFromCenter = 1 << 3, // the bar runs from the middle to the value
        kDrawInverted = 1 << 4,        // the bar runs from the right edge (or mirrored about the middle)
    };

    CSlider(const CRect& size, IControlListener* listener, std::int32_t tag, CCoord minPosition, CCoord maxPosition,
            CBitmap* background, const CPoint& offset = CPoint(0, 0), std::int32_t style = kHorizontal | kLeft);
    // A copy is not in a drag.
    CSlider(const CSlider& other);
    CView* newCopy() const override;

    std::int32_t getStyle() const noexcept { return style_; }
    const CPoint& getOffset() const noexcept { return offset_; }

    std::int32_t getDrawStyle() const noexcept { return drawStyle_; }
    void setDrawStyle(std::int32_t drawStyle);
    const CColor& getFrameColor() const noexcept { return frameColor_; }
    void setFrameColor(const CColor& color);
    const CColor& getBackColor() const noexcept { return backColor_; }
    void setBackColor(const CColor& color);
    const CColor& getValueColor() const noexcept { return valueColor_; }
    void setValueColor(const CColor& color);

    void draw(CDrawContext& context) override;

    // Switching mouse input off ends a drag, without a value.
    void setMouseEnabled(bool enabled) override;

    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons) override;

protected:
    // Draws the frame and back (over the slider's rectangle) and the value bar (over `valueArea`),
    // as the draw style asks. For subclasses that draw the bar inside insets of their own.
    void drawStyledParts(CDrawContext& context, const CRect& valueArea);

private:
    // The normalised value that the pointer at `where` (parent coordinates) stands for, 0 to 1.
    float normalisedAt(const CPoint& where) const;
    // Sets the value; tells the listener and redraws when it changed.
    void changeValue(float value);

    // Travel ends, relative to the slider's left edge.
    CCoord minOffset_;
    CCoord maxOffset_;
    CPoint offset_;
    std::int32_t style_;
    std::int32_t drawStyle_ = 0;
    CColor frameColor_{128, 128, 128, 255};
    CColor backColor_ = kBlackCColor;
    CColor valueColor_ = kWhiteCColor;
    // A left press is being followed (from its press to its release).
    bool dragging_ = false;
};

} // namespace mivokit
