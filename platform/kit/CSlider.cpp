/*
 * Implements a horizontal slider. The travel ends are kept relative to the view's left edge. A
 * left press begins an edit and sets dragging_, moves update the value, and the release ends the
 * edit. Every value change goes through changeValue, which clamps the value with setValue and
 * bounceValue and tells the listener only on a real change. Switching the mouse input off mid-drag
 * closes the edit. Drawing puts the offset background bitmap under the frame, back and value bar
 * chosen by the draw style.
 */
#include "CSlider.h"

#include "CBitmap.h"
#include "CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace mivokit {

// For example, size.left 50 and minPosition 60 store 10. normalisedAt adds back the current left
// edge, so the travel moves with the view.
CSlider::CSlider(const CRect& size, IControlListener* listener, std::int32_t tag, CCoord minPosition,
                 CCoord maxPosition, CBitmap* background, const CPoint& offset, std::int32_t style)
    : CControl(size, listener, tag, background),
      minOffset_(minPosition - size.left),
      maxOffset_(maxPosition - size.left),
      offset_(offset),
      style_(style)
{
}

// dragging_ is not copied, so it keeps its default false and the copy starts outside any drag.
CSlider::CSlider(const CSlider& other)
    : CControl(other),
      minOffset_(other.minOffset_),
      maxOffset_(other.maxOffset_),
      offset_(other.offset_),
      style_(other.style_),
      drawStyle_(other.drawStyle_),
      frameColor_(other.frameColor_),
      backColor_(other.backColor_),
      valueColor_(other.valueColor_)
{
}

CView* CSlider::newCopy() const
{
    return new CSlider(*this);
}

void CSlider::setDrawStyle(std::int32_t drawStyle)
{
    drawStyle_ = drawStyle;
    invalid();
}

void CSlider::setFrameColor(const CColor& color)
{
    frameColor_ = color;
    invalid();
}

void CSlider::setBackColor(const CColor& color)
{
    backColor_ = color;
    invalid();
}

void CSlider::setValueColor(const CColor& color)
{
    valueColor_ = color;
    invalid();
}

void CSlider::draw(CDrawContext& context)
{
    if (CBitmap* background = getBackground()) {
        context.drawBitmap(*background, getViewSize(), offset_);
    }
    CRect valueArea = getViewSize();
    if ((drawStyle_ & kDrawFrame) != 0) {
        valueArea.inset(1, 1); // the bar stays inside the frame
    }
    drawStyledParts(context, valueArea);
    setDirty(false);
}

void CSlider::drawStyledParts(CDrawContext& context, const CRect& valueArea)
{
    const bool framed = (drawStyle_ & kDrawFrame) != 0;
    const bool filled = (drawStyle_ & kDrawBack) != 0;
    if (framed || filled) {
        context.setFrameColor(frameColor_);
        context.setFillColor(backColor_);
        context.setLineWidth(1);
        // Framed and filled gives one filled-and-stroked rectangle; otherwise only the requested
        // part is drawn.
        context.drawRect(getViewSize(), framed && filled ? DrawStyle::FilledAndStroked
                                        : framed         ? DrawStyle::Stroked
                                                         : DrawStyle::Filled);
    }
    if ((drawStyle_ & kDrawValue) == 0) {
        return;
    }
    const float normalised = getValueNormalized();
    // A NaN value draws no bar at all.
    if (std::isnan(normalised)) {
        return;
    }
    const double fraction = std::clamp(static_cast<double>(normalised), 0.0, 1.0);
    const bool inverted = (drawStyle_ & kDrawInverted) != 0;
    const CCoord width = valueArea.getWidth();
    // With valueArea from 0 to 100 and fraction 0.3, position is 30, or 70 when inverted. From the
    // centre the origin is 50, so the bar spans 30 to 50.
    const CCoord position = inverted ? valueArea.right - fraction * width : valueArea.left + fraction * width;
    const CCoord origin = (drawStyle_ & kDrawValueFromCenter) != 0 ? valueArea.left + width / 2
                          : inverted                              ? valueArea.right
                                                                  : valueArea.left;
    // min and max order the edges whichever side the origin lies on. At the origin itself the bar
    // has zero width and isEmpty skips drawing it.
    const CRect bar(std::min(origin, position), valueArea.top, std::max(origin, position), valueArea.bottom);
    if (!bar.isEmpty()) {
        context.setFillColor(valueColor_);
        context.drawRect(bar, DrawStyle::Filled);
    }
}

float CSlider::normalisedAt(const CPoint& where) const
{
    const CCoord travel = maxOffset_ - minOffset_;
    const CCoord fromStart = where.x - (getViewSize().left + minOffset_);
    // !(travel > 0) also catches NaN. Degenerate input returns 0 before the kRight flip, so it
    // gives 0 even on a reversed slider.
    if (!(travel > 0) || !std::isfinite(fromStart)) {
        return 0.0f;
    }
    // With left 50, minOffset_ 10 and maxOffset_ 110, travel is 100. x = 85 gives fromStart 25, so
    // the fraction is 0.25, or 0.75 under kRight.
    const auto fraction = static_cast<float>(std::clamp(fromStart / travel, 0.0, 1.0));
    return (style_ & kRight) != 0 ? 1.0f - fraction : fraction;
}

void CSlider::changeValue(float value)
{
    const float previous = getValue();
    setValue(value);
    bounceValue();
    // The comparison comes after bounceValue, so a value bounced back to the previous one neither
    // redraws nor notifies.
    if (getValue() != previous) {
        invalid();
        valueChanged();
    }
}

void CSlider::setMouseEnabled(bool enabled)
{
    CControl::setMouseEnabled(enabled);
    // Only an active drag holds an open edit, so only that case calls endEdit.
    if (!enabled && dragging_) {
        dragging_ = false;
        endEdit(); // the gesture the press began is closed, so the host is not left in it
    }
}

MouseEventResult CSlider::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    // Further presses during a drag are absorbed and do not begin a second edit.
    if (dragging_) {
        return kMouseEventHandled; // a further button during the drag
    }
    if (listenerTookModifierClick(buttons)) {
        return kMouseDownHandledNoMoveOrUp;
    }
    if (!buttons.has(kLButton)) {
        return kMouseEventNotHandled;
    }
    // Control must be the only modifier; Control together with another modifier falls through to
    // an ordinary drag.
    if (buttons.getModifiers() == kControl) {
        beginEdit();
        changeValue(getDefaultValue());
        endEdit();
        return kMouseDownHandledNoMoveOrUp;
    }
    // beginEdit comes before the first changeValue, so the listener hears the begin before any
    // valueChanged.
    beginEdit();
    dragging_ = true;
    // With min 0, range 10 and a normalised position of 0.25, the value becomes 2.5.
    changeValue(getMin() + normalisedAt(where) * getRange());
    return kMouseEventHandled;
}

MouseEventResult CSlider::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    if (!dragging_ || !getMouseEnabled()) {
        return kMouseEventNotHandled;
    }
    // Moves without the left button keep the drag alive but leave the value alone.
    if (buttons.has(kLButton)) {
        changeValue(getMin() + normalisedAt(where) * getRange());
    }
    return kMouseEventHandled;
}

MouseEventResult CSlider::onMouseUp(const CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // A release with no drag in progress, for example after a Control-click or after the mouse
    // input was switched off, is left unhandled.
    if (!dragging_) {
        return kMouseEventNotHandled;
    }
    dragging_ = false;
    endEdit();
    return kMouseEventHandled;
}

} // namespace mivokit
