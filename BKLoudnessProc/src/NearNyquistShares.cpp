#include "NearNyquistShares.h"

#include <algorithm>
#include <cmath>

namespace bkloudness {

void NearNyquistShares::prepare(int passageHalfBlocks, int maxExtraBlocks)
{
    half_ = std::max(passageHalfBlocks, 1);
    ring_ = 2 * half_ + 1;
    maxExtra_ = maxExtraBlocks;
    levels_.assign(static_cast<size_t>(ring_), 0.0f);
    loudests_.assign(static_cast<size_t>(ring_), 0.0f);
    queue_.assign(static_cast<size_t>(2 * ring_), Queued{});
    readQueue_.assign(static_cast<size_t>(ring_ + maxExtraBlocks + 1), 0);
    reset();
}

void NearNyquistShares::reset() noexcept
{
    std::fill(levels_.begin(), levels_.end(), 0.0f);
    std::fill(loudests_.begin(), loudests_.end(), 0.0f);
    slot_ = 0;
    queueBegin_ = 0;
    queueEnd_ = 0;
    added_ = 0;
    loudest_ = 0.0f;
    memo_ = {};
    table_.fill(0.0f);
}

int NearNyquistShares::levelOf(double loudest) noexcept
{
    return levelOfDbfs(20.0 * std::log10(loudest));
}

int NearNyquistShares::levelOfDbfs(double loudestDbfs) noexcept
{
    const double below = std::floor(loudestLevelDbfs - loudestDbfs);
    return static_cast<int>(std::clamp(below, 0.0, static_cast<double>(levelCount - 1)));
}

NearNyquistShares::Table NearNyquistShares::read(const float* extraLevels, const float* extraLoudest, int extraCount) const noexcept
{
    Table table = table_;
    extraCount = std::clamp(extraCount, 0, maxExtra_);
    const int64_t end = added_ + extraCount;
    // The blocks not yet read against a whole window, from the first whose window lacks later
    // blocks; their windows start half a window before them.
    const int64_t firstPending = std::max<int64_t>(0, added_ - half_);
    const int64_t from = std::max<int64_t>(0, firstPending - half_);
    auto loudestAt = [&](int64_t block) {
        return block < added_ ? loudests_[static_cast<size_t>(block % ring_)] : extraLoudest[block - added_];
    };
    auto levelAt = [&](int64_t block) {
        return block < added_ ? levels_[static_cast<size_t>(block % ring_)] : extraLevels[block - added_];
    };
    LevelMemo memo;
    // A sliding maximum over [centre - half, centre + half], cut at both ends.
    const auto capacity = static_cast<int64_t>(readQueue_.size());
    int64_t head = 0, size = 0, next = from;
    for (int64_t centre = firstPending; centre < end; ++centre) {
        for (const int64_t right = std::min(end - 1, centre + half_); next <= right; ++next) {
            while (size > 0 && !(loudestAt(readQueue_[static_cast<size_t>((head + size - 1) % capacity)]) > loudestAt(next)))
                --size;
            readQueue_[static_cast<size_t>((head + size) % capacity)] = next;
            ++size;
        }
        while (readQueue_[static_cast<size_t>(head)] < centre - half_) {
            head = (head + 1) % capacity;
            --size;
        }
        record(table, levelAt(centre), loudestAt(readQueue_[static_cast<size_t>(head)]), memo);
    }
    return table;
}

void NearNyquistShares::addCumulative(Table& fromLoudest, const Table& shares) noexcept
{
    float louder = 0.0f;
    for (size_t k = 0; k < fromLoudest.size(); ++k) {
        louder = std::max(louder, shares[k]);
        fromLoudest[k] = std::max(fromLoudest[k], louder);
    }
}

} // namespace bkloudness
