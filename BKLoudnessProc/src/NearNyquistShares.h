// A channel's content close to the Nyquist frequency relative to the loudest points around it,
// kept by how loud those points are.
#pragma once

#include <algorithm>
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
    // The same of a loudest point given in dBFS.
    static int levelOfDbfs(double loudestDbfs) noexcept;

    // Raises every level k of `fromLoudest` to the largest share of `shares` at levels 0 to k: a
    // table of channels merged so, level k reads the largest share of a passage whose loudest
    // point lies at that level or louder.
    static void addCumulative(Table& fromLoudest, const Table& shares) noexcept;

private:
    // The level of the last passage's loudest point: a window's loudest point stays the same over
    // many blocks, so most blocks take their level without a logarithm.
    struct LevelMemo {
        float loudest = -1.0f;
        int level = 0;
        int of(float passageLoudest) noexcept;
    };

    static void record(Table& table, float nearNyquistLevel, float passageLoudest, LevelMemo& memo) noexcept;

    // A block in the queue below: its number and its loudest point.
    struct Queued {
        int64_t block = 0;
        float loudest = 0.0f;
    };

    int half_ = 0;                      // passage half-window in blocks
    int ring_ = 0;                      // capacity of the rings: a whole window, 2 half_ + 1
    int maxExtra_ = 0;
    std::vector<float> levels_;         // the last `ring_` blocks' near-Nyquist levels, by block modulo ring_
    std::vector<float> loudests_;       // and their loudest points
    int slot_ = 0;                      // the next block's place in them: added_ modulo ring_
    // The blocks of the last window that no later block in it reaches, oldest first (so the first
    // is the window's loudest), in [queueBegin_, queueEnd_) of room for two windows.
    std::vector<Queued> queue_;
    int queueBegin_ = 0;
    int queueEnd_ = 0;
    int64_t added_ = 0;                 // blocks added since the reset
    float loudest_ = 0.0f;
    LevelMemo memo_;
    Table table_{};                     // shares of the blocks whose whole window has been added
    mutable std::vector<int64_t> readQueue_;   // read()'s sliding maximum: a window and the extra blocks
};

inline int NearNyquistShares::LevelMemo::of(float passageLoudest) noexcept
{
    if (passageLoudest != loudest) {
        loudest = passageLoudest;
        level = levelOf(passageLoudest);
    }
    return level;
}

inline void NearNyquistShares::record(Table& table, float nearNyquistLevel, float passageLoudest, LevelMemo& memo) noexcept
{
    // A silent passage has no share; a block without near-Nyquist content adds none.
    if (!(nearNyquistLevel > 0.0f) || !(passageLoudest > 0.0f))
        return;
    float& kept = table[static_cast<size_t>(memo.of(passageLoudest))];
    kept = std::max(kept, nearNyquistLevel / passageLoudest);
}

inline void NearNyquistShares::add(float nearNyquistLevel, float loudest) noexcept
{
    // Once a block of every channel, defined here to be inlined into the meter's loop. The members
    // are read into locals and written back once: the stores to the arrays would otherwise make
    // the compiler read them again.
    const int64_t block = added_++;
    const int slot = slot_;
    slot_ = slot + 1 == ring_ ? 0 : slot + 1;
    levels_[static_cast<size_t>(slot)] = nearNyquistLevel;
    loudests_[static_cast<size_t>(slot)] = loudest;
    loudest_ = std::max(loudest_, loudest);
    // The queue keeps the blocks of the window [block - 2 half, block] that no later one in it
    // reaches, so its first is the window's loudest. The block that leaves the window goes first:
    // through a fade, every block of the window is queued. It lives in [begin, end) of room for two
    // windows, moved back to the start when it reaches the end: at most a window's entries once a
    // window, and no wrapping of places on every step.
    Queued* const queue = queue_.data();
    int begin = queueBegin_, end = queueEnd_;
    if (begin < end && queue[begin].block < block - 2 * half_)
        ++begin;
    while (end > begin && !(queue[end - 1].loudest > loudest))
        --end;
    if (end == static_cast<int>(queue_.size())) {
        std::copy(queue + begin, queue + end, queue);
        end -= begin;
        begin = 0;
    }
    queue[end++] = {block, loudest};
    queueBegin_ = begin;
    queueEnd_ = end;
    // The block half a window back now has its whole window: [block - 2 half, block] (cut at the
    // first block).
    if (block >= half_) {
        const int centre = slot >= half_ ? slot - half_ : slot - half_ + ring_;
        record(table_, levels_[static_cast<size_t>(centre)], queue[begin].loudest, memo_);
    }
}

} // namespace bkloudness
