// Loudness distribution of gating blocks above the absolute gate.
#pragma once

#include <cstdint>
#include <vector>

namespace bkloudness {

// Counts blocks in 0.01 LU bins from -70 to +30 LUFS and keeps, per bin, the exact sum of the
// blocks' powers. Means over the bins are therefore exact; only the decision whether a block lies
// above a relative gate is made per bin (by its centre), i.e. to within 0.005 LU. Memory is fixed
// (about 120 kB) whatever the programme's length. Blocks louder than +30 LUFS share the top bin,
// which every gate admits.
class LoudnessHistogram {
public:
    static constexpr double binWidthLu = 0.01;
    static constexpr double lowestLufs = -70.0;
    static constexpr double highestLufs = 30.0;
    static constexpr int binCount = 10000; // (highestLufs - lowestLufs) / binWidthLu

    // Sum of powers and number of blocks of a selection of bins.
    struct Selection {
        double powerSum = 0.0;
        uint64_t count = 0;
    };

    void prepare();
    void reset() noexcept;

    // Adds one block of the given mean-square power; blocks at or below the absolute gate
    // (-70 LUFS) are not counted.
    void add(double power) noexcept;

    // All blocks above the absolute gate.
    Selection aboveAbsoluteGate() const noexcept { return absolute_; }

    // Blocks whose bin centre lies above gateLufs.
    Selection above(double gateLufs) const noexcept;

    // The loudness (bin centre) of the block at `rank` (0-based, ascending) among the blocks above
    // gateLufs; `rank` must be below above(gateLufs).count.
    double loudnessAtRank(double gateLufs, uint64_t rank) const noexcept;

    // Number of blocks offered to add(), gated or not.
    uint64_t blocksOffered() const noexcept { return offered_; }

private:
    int firstBinAbove(double gateLufs) const noexcept;
    static double binCentreLufs(int bin) noexcept;

    std::vector<uint32_t> counts_;
    std::vector<double> powerSums_;
    // The bins that hold blocks lie within [lowestUsed_, highestUsed_] (empty when lowestUsed_ >
    // highestUsed_): resets clear and selections scan only those (the limiter model fills and
    // clears a histogram for every gain the correction plan tries).
    int lowestUsed_ = binCount;
    int highestUsed_ = -1;
    Selection absolute_;
    uint64_t offered_ = 0;
};

} // namespace bkloudness
