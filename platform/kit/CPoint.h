// A point or a size in kit pixels.
#pragma once

namespace mivokit {

// Kit coordinates are pixels of the unzoomed view, as doubles so that zoomed and scaled drawing
// keeps fractions; the layout itself uses whole pixels.
using CCoord = double;

struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() noexcept = default;
    constexpr CPoint(CCoord xValue, CCoord yValue) noexcept : x(xValue), y(yValue) {}

    constexpr CPoint& offset(CCoord dx, CCoord dy) noexcept
    {
        x += dx;
        y += dy;
        return *this;
    }

    constexpr CPoint operator+(const CPoint& other) const noexcept { return {x + other.x, y + other.y}; }
    constexpr CPoint operator-(const CPoint& other) const noexcept { return {x - other.x, y - other.y}; }
    constexpr bool operator==(const CPoint& other) const noexcept = default;
};

} // namespace mivokit
