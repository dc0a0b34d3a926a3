// A rectangle in kit pixels.
#pragma once

#include "CPoint.h"

#include <algorithm>
#include <utility>

namespace mivokit {

// Edges left, top, right, bottom. The left and top edges belong to the rectangle, the right and
// bottom edges do not: (0, 0, 10, 10) covers pixels 0 to 9 in each direction. Operations do not
// normalise by themselves; a rectangle whose right lies left of its left (or bottom above top) is
// empty until normalise() swaps the edges.
struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() noexcept = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) noexcept : left(l), top(t), right(r), bottom(b) {}
    // The rectangle at origin with the given size (x = width, y = height).
    constexpr CRect(const CPoint& origin, const CPoint& size) noexcept
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    constexpr CCoord getWidth() const noexcept { return right - left; }
    constexpr CCoord getHeight() const noexcept { return bottom - top; }
    constexpr CPoint getTopLeft() const noexcept { return {left, top}; }
    constexpr CPoint getSize() const noexcept { return {getWidth(), getHeight()}; }
    constexpr CPoint getCenter() const noexcept { return {(left + right) / 2, (top + bottom) / 2}; }

    // Keep the top-left corner and move the right or bottom edge.
    constexpr CRect& setWidth(CCoord width) noexcept
    {
        right = left + width;
        return *this;
    }
    constexpr CRect& setHeight(CCoord height) noexcept
    {
        bottom = top + height;
        return *this;
    }

    constexpr CRect& offset(CCoord dx, CCoord dy) noexcept
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr CRect& offset(const CPoint& delta) noexcept { return offset(delta.x, delta.y); }

    // Moves the rectangle so that its top-left corner lies at `topLeft`, keeping its size.
    constexpr CRect& moveTo(const CPoint& topLeft) noexcept { return offset(topLeft.x - left, topLeft.y - top); }

    // Moves each left and right edge dx inwards and each top and bottom edge dy inwards;
    // negative values grow the rectangle.
    constexpr CRect& inset(CCoord dx, CCoord dy) noexcept
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }

    // Swaps edges so that left <= right and top <= bottom.
    constexpr CRect& normalise() noexcept
    {
        if (left > right) {
            std::swap(left, right);
        }
        if (top > bottom) {
            std::swap(top, bottom);
        }
        return *this;
    }

    // True when the rectangle covers no pixel (a zero or negative width or height).
    constexpr bool isEmpty() const noexcept { return !(right > left && bottom > top); }

    constexpr bool pointInside(const CPoint& point) const noexcept
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }

    // True when the two rectangles share at least one pixel.
    constexpr bool rectOverlap(const CRect& other) const noexcept
    {
        return !CRect(*this).intersect(other).isEmpty();
    }

    // Shrinks the rectangle to the part it shares with `other`; without a common part the result
    // is empty (zero width or height at the nearer edge).
    constexpr CRect& intersect(const CRect& other) noexcept
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::max(left, std::min(right, other.right));
        bottom = std::max(top, std::min(bottom, other.bottom));
        return *this;
    }

    // Grows the rectangle to cover `other` as well; an empty rectangle on either side adds nothing.
    constexpr CRect& unite(const CRect& other) noexcept
    {
        if (other.isEmpty()) {
            return *this;
        }
        if (isEmpty()) {
            return *this = other;
        }
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
        return *this;
    }

    constexpr bool operator==(const CRect& other) const noexcept = default;
};

} // namespace mivokit
