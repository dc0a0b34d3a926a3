/*
 * Keeps an offscreen OpenGL context sized to the view in rounded pixels, copies its pixels into a
 * cairo ARGB32 surface wrapped by a kit bitmap, and paints that bitmap over a black fill. image_
 * and bitmap_ are set together on the first successful read, then reused.
 */
#include "RadarView.h"

#include "CDrawContext.h"

#include <cmath>

namespace {

int pixelCount(mivokit::CCoord length)
{
    // std::lround rounds halves away from zero, so a width of 99.5 gives a 100-pixel buffer.
    return static_cast<int>(std::lround(length));
}

} // namespace

RadarView::RadarView(const mivokit::CRect& size) : CView(size)
{
    createContext();
}

RadarView::~RadarView() = default;

bool RadarView::createContext()
{
    if (!context_) {
        context_ = mivogl::OffscreenGlContext::create(pixelCount(getWidth()), pixelCount(getHeight()));
    }
    return makeContextCurrent();
}

void RadarView::destroyContext()
{
    context_.reset();
}

bool RadarView::makeContextCurrent()
{
    return context_ && context_->makeCurrent();
}

void RadarView::showRenderedImage()
{
    if (!context_) {
        return;
    }
    if (!image_) {
        mivokit::CairoSurfacePtr image(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, context_->getWidth(), context_->getHeight()));
        // On a failed surface or a failed first read nothing is kept, so the next call starts
        // over.
        if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
            return;
        }
        if (!context_->readPixels(image.get())) {
            return;
        }
        image_ = std::move(image);
        bitmap_ = mivokit::makeOwned<mivokit::CBitmap>(image_.get());
    } else if (!context_->readPixels(image_.get())) {
        return;
    }
    invalid();
}

void RadarView::draw(mivokit::CDrawContext& context)
{
    context.setFillColor(mivokit::kBlackCColor);
    context.drawRect(getViewSize(), mivokit::DrawStyle::Filled);
    if (bitmap_) {
        context.drawBitmap(*bitmap_, getViewSize());
    }
    setDirty(false);
}
