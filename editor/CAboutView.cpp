/*
 * Draws the about box and closes it on a left click. The constructor sets the value to 1. draw
 * fills the view black except its bottom strip, then draws up to three pictures, each skipped when
 * its pointer is empty, and puts the version text under the first. onMouseDown sets the value to 0
 * and calls valueChanged, so the listener hears the tag with 0.
 */
#include "CAboutView.h"

#include "EditorCommandTags.h"

#include "CBitmap.h"
#include "CDrawContext.h"

#include <cmath>
#include <utility>

namespace {

// The strip at the bottom of the editor that the box leaves uncovered, in pixels.
constexpr mivokit::CCoord kUncoveredBottom = 40;
// Where the pictures go, from the view's top-left corner.
constexpr mivokit::CPoint kFirstPictureAt{73, 70};
constexpr mivokit::CCoord kCentrePictureTop = 130;
constexpr mivokit::CPoint kCornerPictureAt{15, 305};
// Between the first picture and the version text below it.
constexpr mivokit::CCoord kVersionTextGap = 10;

// `picture` in its own size with its top-left corner at `topLeft`.
void drawPicture(mivokit::CDrawContext& context, const mivokit::CBitmap& picture, const mivokit::CPoint& topLeft)
{
    // The rectangle is built from a corner and the picture's own size, so the bitmap is drawn
    // unscaled.
    context.drawBitmap(picture, mivokit::CRect(topLeft, mivokit::CPoint(picture.getWidth(), picture.getHeight())));
}

} // namespace

CAboutView::CAboutView(const mivokit::CRect& size, mivokit::IControlListener* listener, std::string versionText,
                       mivokit::CBitmap* firstPicture, mivokit::CBitmap* centrePicture)
    : CControl(size, listener, kAboutBoxTag),
      versionText_(std::move(versionText)),
      titleFont_(mivokit::makeOwned<mivokit::CFontDesc>("Arial", 12, mivokit::kBoldFace)),
      firstPicture_(firstPicture),
      centrePicture_(centrePicture)
{
    // A value of 1 marks the box as shown, and onMouseDown reports closing by dropping it to 0.
    setValue(1.0f);
}

CAboutView::CAboutView(const CAboutView& other) = default;

CAboutView::~CAboutView() = default;

mivokit::CView* CAboutView::newCopy() const
{
    return new CAboutView(*this);
}

void CAboutView::setCornerPicture(mivokit::CBitmap* picture)
{
    // Replaces any earlier corner picture; a null pointer leaves the member empty, so draw skips
    // it.
    cornerPicture_ = mivokit::SharedPointer<mivokit::CBitmap>(picture);
}

void CAboutView::draw(mivokit::CDrawContext& context)
{
    const mivokit::CRect& area = getViewSize();
    const mivokit::CPoint origin = area.getTopLeft();

    mivokit::CRect covered = area;
    // Only the bottom edge moves up: a 400-pixel-high view is filled down to 360.
    covered.bottom -= kUncoveredBottom;
    context.setFillColor(mivokit::kBlackCColor);
    context.drawRect(covered, mivokit::DrawStyle::Filled);

    if (firstPicture_) {
        const mivokit::CPoint at(origin.x + kFirstPictureAt.x, origin.y + kFirstPictureAt.y);
        drawPicture(context, *firstPicture_, at);
        // The text area has the picture's size and sits just below it after the gap: a picture 120
        // high at y 70 puts the text area's top at y 200.
        const mivokit::CRect textArea =
            mivokit::CRect(at, mivokit::CPoint(firstPicture_->getWidth(), firstPicture_->getHeight()))
                .offset(0, firstPicture_->getHeight() + kVersionTextGap);
        context.setFont(titleFont_.get());
        context.setFontColor(textColor_);
        context.drawString(versionText_, textArea, mivokit::TextAlign::Right, true);
    }
    if (centrePicture_) {
        // This is half the spare width, truncated: a 500-wide view and a 151-wide picture give
        // 174.5, so the picture is drawn at 174.
        const mivokit::CCoord left = std::trunc((area.getWidth() - centrePicture_->getWidth()) * 0.5);
        drawPicture(context, *centrePicture_, mivokit::CPoint(origin.x + left, origin.y + kCentrePictureTop));
    }
    if (cornerPicture_) {
        drawPicture(context, *cornerPicture_, mivokit::CPoint(origin.x + kCornerPictureAt.x, origin.y + kCornerPictureAt.y));
    }
    setDirty(false);
}

mivokit::MouseEventResult CAboutView::onMouseDown(const mivokit::CPoint& /*where*/,
                                                  const mivokit::CButtonState& buttons)
{
    // Any press other than a lone left button is passed on, and the value stays at 1.
    if (!buttons.isLeftButtonOnly()) {
        return mivokit::kMouseEventNotHandled;
    }
    setValue(0.0f);
    valueChanged();
    return mivokit::kMouseDownHandledNoMoveOrUp;
}
