// The layout table that places the editor's controls.
#pragma once

#include <cstdint>
#include <map>

// One entry of the layout table, in editor pixels. A width or height of 0 means that the size
// comes from the bitmap or content placed there.
struct GeometryRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    constexpr bool operator==(const GeometryRect&) const noexcept = default;
};

// Layout entries by entry number, ascending.
using GeometryTable = std::map<std::int32_t, GeometryRect>;
