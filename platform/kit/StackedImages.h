// Bitmaps that hold several images of one size stacked from the top: the states of a button, the
// frames of a lamp.
#pragma once

#include "CPoint.h"
#include "CRect.h"

namespace mivokit {

class CBitmap;
class CDrawContext;

// The number of whole images `heightOfOneImage` kit pixels high that `bitmap` holds from `startY`
// down; 0 for a bitmap without an image or a height that is not a finite number above 0.
int countStackedImages(const CBitmap& bitmap, CCoord heightOfOneImage, CCoord startY = 0) noexcept;

// Draws image `index` (0 = the top one) into `destination`, reading the bitmap from `offset`
// further in, as for a single image. The caller keeps the index within countStackedImages.
void drawStackedImage(CDrawContext& context, const CBitmap& bitmap, const CRect& destination, const CPoint& offset,
                      CCoord heightOfOneImage, int index);

} // namespace mivokit
