/*
 * Draws a kit push button with a centred label and a disabled overlay; null text or font falls
 * back to an empty label or the kit's default font.
 */
#include "CKickTextButton.h"

#include "CBitmap.h"
#include "CDrawContext.h"

using mivokit::CPoint;

CKickTextButton::CKickTextButton(const mivokit::CRect& size, mivokit::IControlListener* listener, std::int32_t tag,
                                 mivokit::CBitmap* background, const char* text, const CPoint& offset)
    : DisabledLook(size, listener, tag, background, offset), font_(mivokit::CFontDesc::getDefault())
{
    setText(text);
}

mivokit::CView* CKickTextButton::newCopy() const
{
    return new CKickTextButton(*this);
}

void CKickTextButton::setText(const char* text)
{
    label_ = text != nullptr ? text : "";
}

void CKickTextButton::setFont(mivokit::CFontDesc* font)
{
    font_ = mivokit::SharedPointer<mivokit::CFontDesc>(font != nullptr ? font : mivokit::CFontDesc::getDefault());
}

void CKickTextButton::draw(mivokit::CDrawContext& context)
{
    CPoint where = getOffset();
    bounceValue();
    // At the maximum value the source point moves down one image height, to the pressed image
    // below the normal one.
    if (getValue() == getMax()) {
        where.y += getHeightOfOneImage();
    }
    if (const mivokit::CBitmap* background = getBackground()) {
        context.drawBitmap(*background, getViewSize(), where, 1.0f);
    }
    setDirty(false);
    if (!label_.empty()) {
        context.setFont(font_.get());
        context.setFontColor(fontColor_);
        context.drawString(label_, getViewSize(), mivokit::TextAlign::Centre, true);
    }
    // Drawn last, so the overlay covers bitmap and label alike.
    drawDisabledOverlay(context, getViewSize());
}
