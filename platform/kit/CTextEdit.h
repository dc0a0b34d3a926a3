// A text field: a label with a listener and a tag, drawn with its inset on its back colour.
#pragma once

#include "CTextLabel.h"

#include <cstdint>
#include <string>

namespace mivokit {

// The field shows its text like a label. There is no editing: no view of this system lets the user
// type into a field (MivoHost's file-information field takes no mouse input and is only written by
// the program), so the field takes no mouse input or keys of its own.
// GUI thread only.
class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, IControlListener* listener, std::int32_t tag, std::string text = {},
              CBitmap* background = nullptr, std::int32_t style = 0);
    CView* newCopy() const override;
};

} // namespace mivokit
