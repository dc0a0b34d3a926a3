// The offscreen images platform frames draw into.
#pragma once

#include "CRect.h"
#include "CairoHandles.h"

namespace mivokit {

class CView;

// An ARGB32 image covering `size` (whole pixels, rounded up), fully transparent; null when the size
// cannot be an image (negative, not finite, or beyond Cairo's 32767 pixels a side).
CairoSurfacePtr makeImageSurface(const CRect& size);

// (0, 0, width, height) of an image surface.
CRect imageSurfaceBounds(cairo_surface_t* image);

// Makes the pixels of `rect` fully transparent.
void clearImageRect(cairo_surface_t* image, const CRect& rect);

// A popup's content (a view in no frame) drawn whole into an image of its own, at `zoom` device
// pixels per kit pixel; null when the content is too large for an image.
CairoSurfacePtr drawPopupImage(CView& content, double zoom);

// The point in the content's coordinates of `whereInPopup`, a device pixel of the popup's image.
CPoint popupPointToContent(const CView& content, double zoom, const CPoint& whereInPopup);

} // namespace mivokit
