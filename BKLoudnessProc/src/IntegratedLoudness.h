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

    // The gated loudness of the blocks all raised by gainDb, both gates applied to the raised
    // blocks: as the gain falls, blocks drop under the absolute gate and the relative gate moves.
    // Blocks under the absolute gate are not kept, so a gain above 0 dB leaves out those it would
    // raise above it: they would lower the absolute-gated mean, and so the relative gate, by their
    // share of the blocks (a few hundredths of a LU where a few percent lie within its reach).
    // Whether a block passes a gate is decided per histogram bin, to within 0.005 LU.
    double lufsWithGain(double gainDb) const noexcept;

    // The gain whose lufsWithGain is `lufs`, to within 1e-6 dB; where a block crossing a gate makes
    // the loudness jump over `lufs`, the gain just above the jump. Some block must pass both gates
    // at 0 dB (result().lufs finite). Where asked, `reachedLufs` receives lufsWithGain of the gain
    // returned.
    double gainReaching(double lufs, double* reachedLufs = nullptr) const noexcept;

private:
    LoudnessHistogram histogram_;
};

} // namespace bkloudness
