#include "DirtyRegions.h"

#include <cmath>
#include <utility>

namespace mivokit {

CRect wholePixels(const CRect& rect)
{
    return {std::floor(rect.left), std::floor(rect.top), std::ceil(rect.right), std::ceil(rect.bottom)};
}

void DirtyRegions::add(const CRect& rect, const CRect& bounds)
{
    CRect area = wholePixels(CRect(rect).normalise()).intersect(bounds);
    if (area.isEmpty()) {
        return;
    }
    // Merged with every region it touches, again from the start after each merge, since the grown
    // area may now touch regions it missed before.
    for (auto region = regions_.begin(); region != regions_.end();) {
        if (region->rectOverlap(area)) {
            area.unite(*region);
            regions_.erase(region);
            region = regions_.begin();
        } else {
            ++region;
        }
    }
    regions_.push_back(area);
}

std::vector<CRect> DirtyRegions::take() noexcept
{
    return std::exchange(regions_, {});
}

} // namespace mivokit
