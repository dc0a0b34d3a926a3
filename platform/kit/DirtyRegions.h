// The parts of a frame's image that wait to be drawn again.
#pragma once

#include "CRect.h"

#include <vector>

namespace mivokit {

// Whole-pixel rectangles, merged so that no pixel lies in two of them: a platform clears each
// region before the frame draws it, and a translucent view drawn twice over one pixel in one paint
// would be blended twice.
// Not thread-safe: used on the GUI thread.
class DirtyRegions {
public:
    // Adds `rect` (device pixels, widened to whole pixels), cut to `bounds`. An empty result adds
    // nothing.
    void add(const CRect& rect, const CRect& bounds);

    bool empty() const noexcept { return regions_.empty(); }
    void clear() noexcept { regions_.clear(); }

    // The regions, leaving none: what is added while they are drawn waits for the next paint.
    std::vector<CRect> take() noexcept;

private:
    std::vector<CRect> regions_;
};

// The smallest rectangle of whole pixels that covers `rect`.
CRect wholePixels(const CRect& rect);

} // namespace mivokit
