/*
 * Holds a label's UTF-8 text and gives it to CParamDisplay for drawing. The plain constructor
 * delegates with no listener and tag -1.
 */
#include "CTextLabel.h"

#include <utility>

namespace mivokit {

CTextLabel::CTextLabel(const CRect& size, std::string text, CBitmap* background, std::int32_t style)
    : CTextLabel(size, nullptr, -1, std::move(text), background, style)
{
}

CTextLabel::CTextLabel(const CRect& size, IControlListener* listener, std::int32_t tag, std::string text,
                       CBitmap* background, std::int32_t style)
    : CParamDisplay(size, listener, tag, background, style), text_(std::move(text))
{
}

CView* CTextLabel::newCopy() const
{
    return new CTextLabel(*this);
}

void CTextLabel::setText(std::string text)
{
    // Comparing first means that setting the same text again causes no redraw.
    if (text != text_) {
        text_ = std::move(text);
        invalid();
    }
}

} // namespace mivokit
