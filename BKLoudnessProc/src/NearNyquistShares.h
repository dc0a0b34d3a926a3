// A channel's content close to the Nyquist frequency relative to the loudest points around it,
// kept by how loud those points are.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bkloudness {

// The limiter's short detector under-reads the lobes of content close to the Nyquist frequency,
// and the plan's programme margin makes up for it from the analysis pass's measure of that content
// (programmeMarginDb in CorrectionPlan.h): the loudest near-Nyquist RMS level of a block of 32
// samples, over the programme's true peak. That fits the lobes near the true peak. A quieter
// passage that the gain takes over the ceiling as well carries the same content against lobes
// several dB lower: pink noise 18 dB under a full-scale tone, its loudest samples some 3 dB under
// the tone, came out 0.1-0.15 dB over the threshold at 8-13 dB of limiting, its lobes under-read
// by 0.34-0.37 dB where the margin allowed 0.28 dB (the detector's estimate of the statically
// gained signal fell short of the ideal reconstruction; the gain's movement around those lobes
// added no more than 0.03 dB). White noise after a full-scale tone came out up to 0.23 dB over.
//
// So each block is also read against its passage: the loudest point (as the caller reads it)
// within passageHalfBlocks blocks either side. Its share is its near-Nyquist RMS level over that
// point, and the table keeps, for each level of the passage's loudest point (1 dB apart, from
// +40 dBFS down), the largest share read there. A passage shorter than the window is read against
// the louder material beside it, as the programme's true peak reads it.
class NearNyquistShares {
public:
    // Levels of a passage's loudest point, 1 dB apart: level k holds passages whose loudest point
    // lies above loudestLevelDbfs - k - 1 and at most loudestLevelDbfs - k dBFS (the processor
    // reads no sample beyond +40 dBFS); the first level holds any louder, the last all quieter.
    static constexpr int levelCount = 141;
    static constexpr double loudestLevelDbfs = 40.0;
    using Table = std::array<float, levelCount>;

    // Allocates for passages of passageHalfBlocks (>= 1) blocks either side of a block, and reads
    // with up to maxExtraBlocks blocks given at the end; may throw std::bad_alloc.
    void prepare(int passageHalfBlocks, int maxExtraBlocks);

    // Forgets every block; keeps the allocation.
    void reset() noexcept;

    // The next block in time: its near-Nyquist RMS level and its loudest point.
    void add(float nearNyquistLevel, float loudest) noexcept;

    // The shares of every block added so far, then of `extraCount` more given here (the end of a
    // programme that the caller reads without adding it), by level (0 where none). The blocks
    // whose later half-window has not been added are read against the blocks there are.
    Table read(const float* extraLevels, const float* extraLoudest, int extraCount) const noexcept;

    // The loudest point of the blocks added so far.
    float loudest() const noexcept { return loudest_; }

    // The level of a table that holds passages whose loudest point is `loudest` (> 0).
    static int levelOf(double loudest) noexcept;

    // Raises every level k of `fromLoudest` to the largest share of `shares` at levels 0 to k: a
    // table of channels merged so, level k reads the largest share of a passage whose loudest
    // point lies at that level or louder.
    static void addCumulative(Table& fromLoudest, const Table& shares) noexcept;

private:
    static void record(Table& table, float nearNyquistLevel, float passageLoudest) noexcept;

    int half_ = 0;                      // passage half-window in blocks
    int ring_ = 0;                      // capacity of the rings: a whole window, 2 half_ + 1
    int maxExtra_ = 0;
    std::vector<float> levels_;         // the last `ring_` blocks' near-Nyquist levels, by block modulo ring_
    std::vector<float> loudests_;       // and their loudest points
    // The blocks of the last window that no later block in it reaches, oldest first (so the first
    // is the window's loudest): a ring of block numbers.
    std::vector<int64_t> queue_;
    int queueHead_ = 0;
    int queueSize_ = 0;
    int64_t added_ = 0;                 // blocks added since the reset
    float loudest_ = 0.0f;
    Table table_{};                     // shares of the blocks whose whole window has been added
    mutable std::vector<int64_t> readQueue_;   // read()'s sliding maximum: a window and the extra blocks
};

} // namespace bkloudness
