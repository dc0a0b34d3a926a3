#include "LoudnessHistogram.h"

#include "LoudnessUnits.h"

#include <algorithm>
#include <cmath>

namespace bkloudness {

void LoudnessHistogram::prepare()
{
    counts_.assign(binCount, 0);
    powerSums_.assign(binCount, 0.0);
    lowestUsed_ = binCount;
    highestUsed_ = -1;
    reset();
}

void LoudnessHistogram::reset() noexcept
{
    if (lowestUsed_ <= highestUsed_) {
        std::fill(counts_.begin() + lowestUsed_, counts_.begin() + highestUsed_ + 1, 0u);
        std::fill(powerSums_.begin() + lowestUsed_, powerSums_.begin() + highestUsed_ + 1, 0.0);
    }
    lowestUsed_ = binCount;
    highestUsed_ = -1;
    absolute_ = {};
    offered_ = 0;
}

void LoudnessHistogram::add(double power) noexcept
{
    ++offered_;
    const double lufs = powerToLufs(power);
    if (!(lufs > absoluteGateLufs))
        return;
    const double position = (lufs - lowestLufs) / binWidthLu;
    const int bin = position >= binCount ? binCount - 1 : static_cast<int>(position);
    ++counts_[bin];
    powerSums_[bin] += power;
    lowestUsed_ = std::min(lowestUsed_, bin);
    highestUsed_ = std::max(highestUsed_, bin);
    absolute_.powerSum += power;
    ++absolute_.count;
}

double LoudnessHistogram::binCentreLufs(int bin) noexcept
{
    return lowestLufs + (bin + 0.5) * binWidthLu;
}

int LoudnessHistogram::firstBinAbove(double gateLufs) const noexcept
{
    // The first bin whose centre lies strictly above the gate. The top bin also holds every block
    // louder than the histogram's range, so it always counts as above.
    const double position = (gateLufs - lowestLufs) / binWidthLu - 0.5;
    if (!(position >= 0.0))
        return 0;
    if (position >= binCount - 1)
        return binCount - 1;
    int bin = static_cast<int>(std::floor(position));
    while (bin < binCount - 1 && !(binCentreLufs(bin) > gateLufs))
        ++bin;
    return bin;
}

LoudnessHistogram::Selection LoudnessHistogram::above(double gateLufs) const noexcept
{
    Selection selection;
    // The bins above the highest used are empty.
    for (int bin = std::max(firstBinAbove(gateLufs), lowestUsed_); bin <= highestUsed_; ++bin) {
        selection.count += counts_[bin];
        selection.powerSum += powerSums_[bin];
    }
    return selection;
}

double LoudnessHistogram::loudnessAtRank(double gateLufs, uint64_t rank) const noexcept
{
    uint64_t seen = 0;
    for (int bin = firstBinAbove(gateLufs); bin < binCount; ++bin) {
        seen += counts_[bin];
        if (seen > rank)
            return binCentreLufs(bin);
    }
    return binCentreLufs(binCount - 1);
}

} // namespace bkloudness
