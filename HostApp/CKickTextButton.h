// The push button of every action in MivoHost's main window: a kit push button with a label drawn
// over its bitmap, and a grey overlay while the action is not available.
#pragma once

#include "CColor.h"
#include "CFontDesc.h"
#include "CKickButton.h"
#include "DisabledLook.h"
#include "ReferenceCounted.h"

#include <cstdint>
#include <string>

// The background bitmap holds the normal image from `offset` and the pressed image right below it,
// each as high as the button (the kit's push button). Mouse and value as CKickButton.
//
// Drawn: the normal image, or the pressed one while the value is the maximum; then the label
// (UTF-8) centred in the button in `font` and `fontColor`, at the same place in both states; then,
// while the button is disabled (setEnabled(false)), overlayColor over the whole button. A disabled
// button takes no mouse input. Switching the kit's mouse input alone (setMouseEnabled) leaves the
// look unchanged.
//
// At construction: the kit's default font, white text, enabled.
// GUI thread only: AppEditor hands changes that worker threads ask for to the GUI thread.
class CKickTextButton : public mivokit::DisabledLook<mivokit::CKickButton>
{
public:
    static constexpr mivokit::CColor overlayColor = disabledColor; // (120, 120, 120, 198)

    CKickTextButton(const mivokit::CRect& size, mivokit::IControlListener* listener, std::int32_t tag,
                    mivokit::CBitmap* background, const char* text,
                    const mivokit::CPoint& offset = mivokit::CPoint(0, 0));
    mivokit::CView* newCopy() const override;

    // The label; null is taken as empty. The caller redraws.
    void setText(const char* text);
    const std::string& getText() const noexcept { return label_; }

    // The button holds a reference to the font; null selects the kit's default font.
    void setFont(mivokit::CFontDesc* font);
    mivokit::CFontDesc* getFont() const noexcept { return font_.get(); }
    void setFontColor(const mivokit::CColor& color) noexcept { fontColor_ = color; }
    const mivokit::CColor& getFontColor() const noexcept { return fontColor_; }

    void draw(mivokit::CDrawContext& context) override;

private:
    mivokit::SharedPointer<mivokit::CFontDesc> font_;
    mivokit::CColor fontColor_ = mivokit::kWhiteCColor;
    std::string label_;
};
