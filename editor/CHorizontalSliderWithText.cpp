/*
 * Implements the value slider as a horizontal slider built on DisabledLook over EditorSliderBase.
 * The constructor and the setters only store the text format, font, colour and insets. draw reads
 * them on every call: it paints the background and the optional styled parts, then the value text
 * from sliderValueText inside the rectangle that getValueRect derives from the insets, and ends
 * with the disabled overlay.
 */
#include "CHorizontalSliderWithText.h"

#include "CBitmap.h"
#include "CDrawContext.h"

#include <utility>

// The handle travels between the view's own left and right edges with no handle offset.
// kHorizontal is ORed into the caller's style, so the slider is horizontal whatever style is
// passed.
CHorizontalSliderWithText::CHorizontalSliderWithText(const mivokit::CRect& size, mivokit::IControlListener* listener,
                                                     std::int32_t tag, mivokit::CBitmap* background, std::string label,
                                                     std::string unit, float minimum, float maximum, float step,
                                                     std::int32_t style)
    : DisabledLook(size, listener, tag, size.left, size.right, background, mivokit::CPoint(0, 0),
                   style | mivokit::CSlider::kHorizontal),
      font_(mivokit::CFontDesc::getDefault())
{
    // Range and step are stored as plain values for sliderValueText, while the slider itself
    // reports a normalised value.
    textFormat_.label = std::move(label);
    textFormat_.unit = std::move(unit);
    textFormat_.minimum = minimum;
    textFormat_.maximum = maximum;
    textFormat_.step = step;
}

CHorizontalSliderWithText::~CHorizontalSliderWithText() = default;

void CHorizontalSliderWithText::setTextAtMax(std::string text, float threshold)
{
    // Only stores the text and threshold, with no invalid call, so a visible slider shows the
    // change at its next redraw.
    textFormat_.topText = std::move(text);
    textFormat_.topThreshold = threshold;
}

void CHorizontalSliderWithText::setTextAtMin(std::string text, float threshold)
{
    textFormat_.bottomText = std::move(text);
    textFormat_.bottomThreshold = threshold;
}

void CHorizontalSliderWithText::setFont(mivokit::CFontDesc* font)
{
    // A null font keeps the current one.
    if (font == nullptr) {
        return;
    }
    font_ = mivokit::SharedPointer<mivokit::CFontDesc>(font);
    invalid();
}

void CHorizontalSliderWithText::setFontColor(const mivokit::CColor& color)
{
    fontColor_ = color;
    invalid();
}

void CHorizontalSliderWithText::setUnit(const char* unit)
{
    if (unit != nullptr) {
        textFormat_.unit = unit;
    }
}

void CHorizontalSliderWithText::setValueInsets(std::int32_t left, std::int32_t top, std::int32_t right,
                                               std::int32_t bottom)
{
    // Only stored here; getValueRect applies them on every call.
    insetLeft_ = left;
    insetTop_ = top;
    insetRight_ = right;
    insetBottom_ = bottom;
}

mivokit::CRect CHorizontalSliderWithText::getValueRect() const
{
    const mivokit::CRect& size = getViewSize();
    // Each inset moves its own edge inward: a view (10, 20, 110, 40) with insets 1, 2, 1, 1 gives
    // (11, 22, 109, 39).
    return {size.left + insetLeft_, size.top + insetTop_, size.right - insetRight_, size.bottom - insetBottom_};
}

std::string CHorizontalSliderWithText::getValueText() const
{
    return sliderValueText(textFormat_, getValueNormalized());
}

void CHorizontalSliderWithText::draw(mivokit::CDrawContext& context)
{
    if (mivokit::CBitmap* background = getBackground()) {
        context.drawBitmap(*background, getViewSize(), getOffset());
    }
    const mivokit::CRect valueRect = getValueRect();
    // A draw style of 0 skips the frame, back and bar.
    if (getDrawStyle() != 0) {
        drawStyledParts(context, valueRect);
    }
    context.setFont(font_.get());
    context.setFontColor(fontColor_);
    context.drawString(getValueText(), valueRect, mivokit::TextAlign::Centre, true);
    // The overlay is drawn last so that it lies over both the bar and the text.
    drawDisabledOverlay(context, valueRect);
    setDirty(false);
}
