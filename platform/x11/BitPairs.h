// Bits of an X mask that stand for bits of a kit mask.
#pragma once

#include <cstdint>
#include <span>

namespace mivokit {

struct BitPair {
    std::uint32_t x;
    std::uint32_t kit;
};

// The bits on one side of `pairs` whose partners on the other side are set in `value`: the kit's
// bits for an X mask (`toKit`), or the X bits for a kit mask.
inline std::uint32_t translateBits(std::uint32_t value, std::span<const BitPair> pairs, bool toKit)
{
    std::uint32_t bits = 0;
    for (const BitPair& pair : pairs) {
        if ((value & (toKit ? pair.x : pair.kit)) != 0) {
            bits |= toKit ? pair.kit : pair.x;
        }
    }
    return bits;
}

} // namespace mivokit
