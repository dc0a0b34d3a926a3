/*
 * Creates and reads ARGB32 Cairo image surfaces, and draws a view in no frame into one at a zoom,
 * mapping image pixels back to the view's coordinates so clicks land where the image shows them.
 */
#include "ImageSurface.h"

#include "CDrawContext.h"
#include "CView.h"

#include <cmath>

namespace mivokit {

namespace {

// Cairo's largest image side.
constexpr double kMaxImageSide = 32767;

} // namespace

CairoSurfacePtr makeImageSurface(const CRect& size)
{
    const double width = std::ceil(size.getWidth());
    const double height = std::ceil(size.getHeight());
    // Written as a negated conjunction so that a NaN size, for which every comparison is false, is
    // refused too; a width of 40000 or -1 also gives null.
    if (!(width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide)) {
        return nullptr;
    }
    CairoSurfacePtr image(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return image;
}

CRect imageSurfaceBounds(cairo_surface_t* image)
{
    return {0, 0, static_cast<CCoord>(cairo_image_surface_get_width(image)),
            static_cast<CCoord>(cairo_image_surface_get_height(image))};
}

void clearImageRect(cairo_surface_t* image, const CRect& rect)
{
    CairoContextPtr cairo(cairo_create(image));
    // CLEAR makes the filled pixels transparent instead of painting over them.
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cairo.get(), rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_fill(cairo.get());
}

CairoSurfacePtr drawPopupImage(CView& content, double zoom)
{
    const CRect contentSize = content.getViewSize();
    CairoSurfacePtr image = makeImageSurface(CRect(0, 0, contentSize.getWidth() * zoom, contentSize.getHeight() * zoom));
    if (!image) {
        return nullptr;
    }
    {
        CDrawContext context(image.get(), zoom);
        // Moves the view's top-left to image pixel (0, 0): content at (5, 10) draws its corner
        // there.
        context.pushOffset(CPoint(-contentSize.left, -contentSize.top));
        content.drawRect(context, contentSize);
        context.popOffset();
    }
    cairo_surface_flush(image.get());
    return image;
}

CPoint popupPointToContent(const CView& content, double zoom, const CPoint& whereInPopup)
{
    const CPoint origin = content.getViewSize().getTopLeft();
    // The inverse of the drawing: image pixel (10, 20) at zoom 2 with origin (5, 10) becomes (10,
    // 20).
    return {whereInPopup.x / zoom + origin.x, whereInPopup.y / zoom + origin.y};
}

} // namespace mivokit
