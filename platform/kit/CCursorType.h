// The mouse cursors a frame can show.
#pragma once

namespace mivokit {

enum class CCursorType {
    Default,
    Wait,
    HorizontalResize,
    VerticalResize,
    Move,
    Copy,
    NotAllowed, // shown over a place that refuses what is dragged onto it
    Hand,
    IBeam,
};

} // namespace mivokit
