// A line of text on a colour, a bitmap or nothing (transparent).
#pragma once

#include "CParamDisplay.h"

#include <cstdint>
#include <string>

namespace mivokit {

// Shows its text as CParamDisplay draws it. Takes no mouse input of its own.
// GUI thread only.
class CTextLabel : public CParamDisplay {
public:
    // `text` is UTF-8.
    explicit CTextLabel(const CRect& size, std::string text = {}, CBitmap* background = nullptr,
                        std::int32_t style = 0);
    CView* newCopy() const override;

    const std::string& getText() const noexcept { return text_; }
    // Replaces the text (UTF-8) and redraws when it changed.
    void setText(std::string text);

protected:
    // For controls built on a label that have a listener and a tag.
    CTextLabel(const CRect& size, IControlListener* listener, std::int32_t tag, std::string text, CBitmap* background,
               std::int32_t style);

    std::string getDisplayText() const override { return text_; }

private:
    std::string text_;
};

} // namespace mivokit
