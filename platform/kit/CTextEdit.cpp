/*
 * Builds a text field by handing every argument to the label's listener-and-tag constructor;
 * newCopy copies it with the implicit copy constructor.
 */
#include "CTextEdit.h"

#include <utility>

namespace mivokit {

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, std::int32_t tag, std::string text,
                     CBitmap* background, std::int32_t style)
    : CTextLabel(size, listener, tag, std::move(text), background, style)
{
}

CView* CTextEdit::newCopy() const
{
    return new CTextEdit(*this);
}

} // namespace mivokit
