// The base of the controls that show a line of text: labels, the text field and option menus.
#pragma once

#include "CColor.h"
#include "CControl.h"
#include "CDrawContext.h"
#include "CFontDesc.h"
#include "CPoint.h"
#include "ReferenceCounted.h"

#include <cstdint>
#include <string>

namespace mivokit {

class CBitmap;

// Draws, in this order: the back colour over its rectangle unless the view is transparent, the
// background bitmap, then its text (one line of UTF-8, getDisplayText) in its font and font colour,
// inside the rectangle less the text inset (x from the left and right edges, y from the top and
// bottom) and less the reserved right part, placed by the alignment and centred vertically.
//
// At construction: the kit's default font (Arial, 12 pixels), white text, a black back, a black
// shadow, centred text, no inset, no reserved part, opaque, antialiased.
// GUI thread only.
class CParamDisplay : public CControl {
public:
    // Style bits.
    enum StyleBits : std::int32_t {
        kShadowText = 1 << 2,        // the text also drawn 1 pixel right and down in the shadow colour, under it
        kNoTextStyle = 1 << 3,       // no text at all (another view shows it)
        kCenteredTextStyle = 1 << 9, // the text centred, whatever the alignment
    };

    CParamDisplay(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                  std::int32_t style = 0);

    std::int32_t getStyle() const noexcept { return style_; }
    void setStyle(std::int32_t style);

    // The display holds a reference to the font; null selects the kit's default font.
    CFontDesc* getFont() const noexcept { return font_.get(); }
    void setFont(CFontDesc* font);
    const CColor& getFontColor() const noexcept { return fontColor_; }
    void setFontColor(const CColor& color);
    const CColor& getBackColor() const noexcept { return backColor_; }
    void setBackColor(const CColor& color);
    const CColor& getShadowColor() const noexcept { return shadowColor_; }
    void setShadowColor(const CColor& color);
    TextAlign getHoriAlign() const noexcept { return horiAlign_; }
    void setHoriAlign(TextAlign align);
    const CPoint& getTextInset() const noexcept { return textInset_; }
    void setTextInset(const CPoint& inset);
    // Pixels at the right edge, inside the inset, that the text keeps clear of: a part of the
    // background bitmap that shows something of its own (a menu's arrow). Centred text is centred
    // in what is left. A negative or NaN width counts as 0.
    CCoord getTextRightReserve() const noexcept { return textRightReserve_; }
    void setTextRightReserve(CCoord width);
    bool getAntialias() const noexcept { return antialias_; }
    void setAntialias(bool antialias);

    void draw(CDrawContext& context) override;

protected:
    // The text the display shows.
    virtual std::string getDisplayText() const = 0;

    // The back colour (unless transparent) and `bitmap` (when not null) over the rectangle.
    void drawBack(CDrawContext& context, CBitmap* bitmap);
    // `text` as the style, font, colours, alignment and inset say.
    void drawText(CDrawContext& context, const std::string& text);

private:
    SharedPointer<CFontDesc> font_;
    CColor fontColor_ = kWhiteCColor;
    CColor backColor_ = kBlackCColor;
    CColor shadowColor_ = kBlackCColor;
    TextAlign horiAlign_ = TextAlign::Centre;
    CPoint textInset_;
    CCoord textRightReserve_ = 0;
    std::int32_t style_;
    bool antialias_ = true;
};

} // namespace mivokit
