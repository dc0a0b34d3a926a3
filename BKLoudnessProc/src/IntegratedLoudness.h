// Gated integrated loudness of ITU-R BS.1770-4.
#pragma once

#include "LoudnessHistogram.h"

#include <cstdint>

namespace bkloudness {

// Integrates 400 ms gating blocks (taken every 100 ms) through the -70 LUFS absolute gate and the
// relative gate 10 LU below the loudness of the absolute-gated blocks.
class IntegratedLoudness {
public:
    static constexpr double relativeGateLu = -10.0;

    struct Result {
        double lufs;              // -inf when no block passes both gates
        double relativeGateLufs;  // -inf when no block passes the absolute gate
        uint64_t gatedBlocks;     // blocks above both gates
        uint64_t blocks;          // all complete blocks
    };

    void prepare() { histogram_.prepare(); }
    void reset() noexcept { histogram_.reset(); }

    // Adds one complete gating block of the given mean-square power.
    void addBlock(double power) noexcept { histogram_.add(power); }

    Result result() const noexcept;

private:
    LoudnessHistogram histogram_;
};

} // namespace bkloudness
