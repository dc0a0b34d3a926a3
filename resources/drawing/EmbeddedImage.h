// One finished image: the PNG that goes into its deliverable.
#pragma once

#include "BitmapTable.h"

#include <cstdint>
#include <vector>

namespace mivoresources {

struct EmbeddedImage {
    BitmapSpec spec;
    std::vector<std::uint8_t> png;
    // Taken from a PNG in the source tree instead of drawn.
    bool replaced = false;
};

} // namespace mivoresources
