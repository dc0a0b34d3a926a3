// The about box: the product's pictures and version on black, closed with a left click.
#pragma once

#include "CColor.h"
#include "CControl.h"
#include "CFontDesc.h"
#include "ReferenceCounted.h"

#include <string>

// Drawn over its whole rectangle R (the editor) less R's bottom 40 pixels, which stay as they are
// underneath (the strip and the about button remain visible):
//   black over R less its bottom 40 pixels;
//   the first picture at (73, 70) from R's top-left corner, and below it, moved down by its height
//   plus 10 pixels, the version text right-aligned in a rectangle of the picture's size, in bold
//   Arial 12 of (200, 200, 200);
//   the centre picture at y 130, centred horizontally in R;
//   the corner picture, when set, at (15, 305).
// Missing pictures (null, or without an image) are left out.
//
// The view's tag is the about box's (kAboutBoxTag) and its value 1 while it is shown. A press of
// the left button alone (modifier keys aside) sets the value to 0 and tells the listener, so the
// editor hears the about box's tag with 0 and closes the box; it asks for no moves or release.
// Any other press is not handled.
// GUI thread only.
class CAboutView : public mivokit::CControl {
public:
    // The view holds a reference to each picture; either may be null.
    CAboutView(const mivokit::CRect& size, mivokit::IControlListener* listener, std::string versionText,
               mivokit::CBitmap* firstPicture, mivokit::CBitmap* centrePicture);
    // The same texts, pictures, font and colour; the copy has one reference and no parent.
    CAboutView(const CAboutView& other);
    ~CAboutView() override;
    mivokit::CView* newCopy() const override;

    const std::string& getVersionText() const noexcept { return versionText_; }
    mivokit::CBitmap* getFirstPicture() const noexcept { return firstPicture_.get(); }
    mivokit::CBitmap* getCentrePicture() const noexcept { return centrePicture_.get(); }
    mivokit::CBitmap* getCornerPicture() const noexcept { return cornerPicture_.get(); }
    // The view holds a reference to it; null removes it. Does not redraw.
    void setCornerPicture(mivokit::CBitmap* picture);
    mivokit::CFontDesc* getTitleFont() const noexcept { return titleFont_.get(); }
    const mivokit::CColor& getTextColor() const noexcept { return textColor_; }

    void draw(mivokit::CDrawContext& context) override;
    mivokit::MouseEventResult onMouseDown(const mivokit::CPoint& where, const mivokit::CButtonState& buttons) override;

private:
    std::string versionText_;
    mivokit::SharedPointer<mivokit::CFontDesc> titleFont_;
    mivokit::CColor textColor_{200, 200, 200, 255};
    mivokit::SharedPointer<mivokit::CBitmap> firstPicture_;
    mivokit::SharedPointer<mivokit::CBitmap> centrePicture_;
    mivokit::SharedPointer<mivokit::CBitmap> cornerPicture_;
};
