#include "StackedImages.h"

#include "CBitmap.h"
#include "CDrawContext.h"

#include <cmath>
#include <limits>

namespace mivokit {

int countStackedImages(const CBitmap& bitmap, CCoord heightOfOneImage, CCoord startY) noexcept
{
    if (!bitmap.isLoaded() || !std::isfinite(heightOfOneImage) || heightOfOneImage <= 0 || !std::isfinite(startY)) {
        return 0;
    }
    // Sizes are whole pixels divided by a scale factor; the small allowance keeps 100 / 25 at 4
    // when the division lands a hair below.
    const double count = std::floor((bitmap.getHeight() - startY) / heightOfOneImage + 1e-9);
    if (count <= 0) {
        return 0;
    }
    return count >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(count);
}

void drawStackedImage(CDrawContext& context, const CBitmap& bitmap, const CRect& destination, const CPoint& offset,
                      CCoord heightOfOneImage, int index)
{
    context.drawBitmap(bitmap, destination, CPoint(offset.x, offset.y + heightOfOneImage * index));
}

} // namespace mivokit
