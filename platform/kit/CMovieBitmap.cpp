/*
 * Maps a control value to one image of a vertical strip. setValue keeps the value a number inside
 * the range, getNumberOfFrames counts the whole images below the offset, and
 * frameForNormalisedValue turns the normalised value into the index that draw hands to
 * drawStackedImage.
 */
#include "CMovieBitmap.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "StackedImages.h"

#include <algorithm>
#include <cmath>

namespace mivokit {

int frameForNormalisedValue(float normalised, int count) noexcept
{
    // With no frames or a NaN value the answer is frame 0; draw skips drawing when there are no
    // frames.
    if (count < 1 || std::isnan(normalised)) {
        return 0;
    }
    const double fraction = std::clamp(static_cast<double>(normalised), 0.0, 1.0);
    // With 4 frames and 0.5, 0.5 x 3 = 1.5, which lround takes away from zero to frame 2.
    return static_cast<int>(std::lround(fraction * (count - 1)));
}

CMovieBitmap::CMovieBitmap(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background), offset_(offset)
{
}

CView* CMovieBitmap::newCopy() const
{
    return new CMovieBitmap(*this);
}

void CMovieBitmap::setValue(float value)
{
    if (std::isnan(value)) {
        return;
    }
    // The bounds are ordered first, so a range whose minimum lies above its maximum still clamps.
    CControl::setValue(std::clamp(value, std::min(getMin(), getMax()), std::max(getMin(), getMax())));
}

int CMovieBitmap::getNumberOfFrames() const noexcept
{
    const CBitmap* background = getBackground();
    return background != nullptr ? countStackedImages(*background, getHeight(), offset_.y) : 0;
}

int CMovieBitmap::getCurrentFrame() const noexcept
{
    return frameForNormalisedValue(getValueNormalized(), getNumberOfFrames());
}

void CMovieBitmap::draw(CDrawContext& context)
{
    CBitmap* background = getBackground();
    if (background != nullptr && getNumberOfFrames() > 0) {
        drawStackedImage(context, *background, getViewSize(), offset_, getHeight(), getCurrentFrame());
    }
    setDirty(false);
}

} // namespace mivokit
