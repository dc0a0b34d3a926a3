// The editor's value slider: a bar over a track, with the value written on it.
#pragma once

#include "DisabledLook.h"
#include "EditorControlBases.h"
#include "SliderValueText.h"

#include "CColor.h"
#include "CFontDesc.h"
#include "ReferenceCounted.h"

#include <cstdint>
#include <string>

// A horizontal slider whose handle travels from its left to its right edge. It draws, in order:
// its background bitmap over the whole view; the frame, back and value bar of its draw style
// (the bar inside the value rectangle: the view less the value insets); its value as text centred
// in the value rectangle (sliderValueText: a number with one decimal and the unit, or the end
// texts); and, while disabled, disabledColor over the value rectangle.
//
// At construction: the kit's default font, white text, insets 1 on every side, no end texts, the
// unit shown and the label not.
// GUI thread only.
class CHorizontalSliderWithText : public mivokit::DisabledLook<EditorSliderBase> {
public:
    // `minimum`, `maximum` and `step` are the parameter's plain range and step; `label` is the
    // parameter's name (kept, not shown), `unit` follows the number. The slider's style is `style`
    // with kHorizontal added (the editor passes kHorizontal | kLeft).
    CHorizontalSliderWithText(const mivokit::CRect& size, mivokit::IControlListener* listener, std::int32_t tag,
                              mivokit::CBitmap* background, std::string label, std::string unit, float minimum,
                              float maximum, float step, std::int32_t style);
    ~CHorizontalSliderWithText() override;

    // `text` is shown at values from 1 - `threshold` up (normalised); an empty text shows none.
    void setTextAtMax(std::string text, float threshold);
    // `text` is shown at values up to `threshold` (normalised); an empty text shows none.
    void setTextAtMin(std::string text, float threshold);

    // The slider holds a reference to the font. Redraws; null is ignored.
    void setFont(mivokit::CFontDesc* font);
    mivokit::CFontDesc* getFont() const noexcept { return font_.get(); }
    // Redraws.
    void setFontColor(const mivokit::CColor& color);
    const mivokit::CColor& getFontColor() const noexcept { return fontColor_; }
    // Replaces the unit; null is ignored. Does not redraw: the caller redraws when it is done.
    void setUnit(const char* unit);

    // Pixels between the view's edges and the value rectangle (the product uses 1, 2, 1, 1).
    void setValueInsets(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    mivokit::CRect getValueRect() const;

    // The text the slider shows for its current value.
    std::string getValueText() const;

    void draw(mivokit::CDrawContext& context) override;

private:
    SliderTextFormat textFormat_;
    mivokit::SharedPointer<mivokit::CFontDesc> font_;
    mivokit::CColor fontColor_{255, 255, 255, 255};
    std::int32_t insetLeft_ = 1;
    std::int32_t insetRight_ = 1;
    std::int32_t insetTop_ = 1;
    std::int32_t insetBottom_ = 1;
};
