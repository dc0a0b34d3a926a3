/*
 * Implements the text display's setters and drawing. Each setter stores its value and calls
 * invalid() so that the view is redrawn. draw paints the back colour and background bitmap through
 * drawBack, then the subclass's getDisplayText through drawText, and clears the dirty flag.
 * drawText works out the text area from the view rectangle less the inset and the right reserve,
 * and picks the alignment from the style bits.
 */
#include "CParamDisplay.h"

#include "CBitmap.h"

#include <algorithm>

namespace mivokit {

CParamDisplay::CParamDisplay(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                             std::int32_t style)
    : CControl(size, listener, tag, background), font_(CFontDesc::getDefault()), style_(style)
{
}

void CParamDisplay::setStyle(std::int32_t style)
{
    style_ = style;
    invalid();
}

void CParamDisplay::setFont(CFontDesc* font)
{
    // A null argument is not stored; the default font takes its place.
    font_ = SharedPointer<CFontDesc>(font != nullptr ? font : CFontDesc::getDefault());
    invalid();
}

void CParamDisplay::setFontColor(const CColor& color)
{
    fontColor_ = color;
    invalid();
}

void CParamDisplay::setBackColor(const CColor& color)
{
    backColor_ = color;
    invalid();
}

void CParamDisplay::setShadowColor(const CColor& color)
{
    shadowColor_ = color;
    invalid();
}

void CParamDisplay::setHoriAlign(TextAlign align)
{
    horiAlign_ = align;
    invalid();
}

void CParamDisplay::setTextInset(const CPoint& inset)
{
    textInset_ = inset;
    invalid();
}

void CParamDisplay::setTextRightReserve(CCoord width)
{
    // NaN fails the comparison just as a negative width does, so both become 0.
    textRightReserve_ = width > 0 ? width : 0;
    invalid();
}

void CParamDisplay::setAntialias(bool antialias)
{
    antialias_ = antialias;
    invalid();
}

void CParamDisplay::draw(CDrawContext& context)
{
    drawBack(context, getBackground());
    drawText(context, getDisplayText());
    setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext& context, CBitmap* bitmap)
{
    // A transparent view skips the fill so that what lies behind shows through; the bitmap is
    // still drawn.
    if (!getTransparency()) {
        context.setFillColor(backColor_);
        context.drawRect(getViewSize(), DrawStyle::Filled);
    }
    if (bitmap != nullptr) {
        context.drawBitmap(*bitmap, getViewSize());
    }
}

void CParamDisplay::drawText(CDrawContext& context, const std::string& text)
{
    // Empty text, or kNoTextStyle, returns before the font or colours are set on the context.
    if (text.empty() || (style_ & kNoTextStyle) != 0) {
        return;
    }
    CRect area = CRect(getViewSize()).inset(textInset_.x, textInset_.y);
    // The max keeps the right edge from passing the left: a 100-pixel view with no inset and a
    // reserve of 120 gives right = max(0, -20) = 0, an empty area rather than an inverted one.
    area.right = std::max(area.left, area.right - textRightReserve_);
    const TextAlign align = (style_ & kCenteredTextStyle) != 0 ? TextAlign::Centre : horiAlign_;
    context.setFont(font_.get());
    // The shadow is drawn first so that the main text lands on top of it.
    if ((style_ & kShadowText) != 0) {
        context.setFontColor(shadowColor_);
        context.drawString(text, CRect(area).offset(1, 1), align, antialias_);
    }
    context.setFontColor(fontColor_);
    context.drawString(text, area, align, antialias_);
}

} // namespace mivokit
