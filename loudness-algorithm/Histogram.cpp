/*
 * Keeps a histogram of dB values in fixed-width bins, with an optional ring history. HistogramAdd
 * clamps each value into a bin. With a history, each add first removes the count of the entry it
 * overwrites, so the counters cover only the last historyLength values; without one, counts build
 * up until the add count reaches the 32-bit limit. The power mean and the percentile both read the
 * counters from the first bin a threshold selects, and the power mean uses bin-centre powers
 * worked out at creation.
 */
#include "Histogram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
constexpr std::uint32_t kLastCount = std::numeric_limits<std::uint32_t>::max();
constexpr std::int16_t kEmptyEntry = -1;

void fillBinPowers(Histogram& h)
{
    // The centre of bin j in dB, as power: with lowerDb -70 and width 0.1, bin 0 gives
    // 10^(-69.95/10).
    for (std::int32_t j = 0; j < h.binCount; ++j)
        h.binPowers[j] = std::pow(10.0, (h.lowerDb + (j + 0.5) * h.widthDb) / 10.0);
}

void clearValues(Histogram& h)
{
    std::fill(h.counters, h.counters + h.binCount, 0u);
    // -1 marks the slots not yet filled, so the first historyLength adds remove no count.
    std::fill(h.history, h.history + h.historyLength, kEmptyEntry);
    h.position = 0;
}

// The first bin whose lower edge is the bin edge nearest to the threshold, or
// the bin count when the threshold selects none. Worked out as a double: a NaN
// threshold selects none (no value is at or above it), a threshold far below
// the range selects every bin.
std::int32_t startBin(const Histogram& h, double thresholdDb)
{
    // With lowerDb -70 and width 1, a threshold of -60.4 gives trunc(10.1) = 10, and -60.6 gives
    // trunc(9.9) = 9. Negative results are raised to bin 0 below.
    const double s = std::trunc((thresholdDb - h.lowerDb) / h.widthDb + 0.5);
    if (!(s < h.binCount))
        return h.binCount;
    return s > 0.0 ? static_cast<std::int32_t>(s) : 0;
}
} // namespace

Histogram* HistogramCreate(double lowerDb, double upperDb, double widthDb, int historyLength)
{
    if (!(lowerDb < upperDb) || !(widthDb > 0.0))
        return nullptr;
    // ceil makes the last bin reach to or past upperDb when the range is not a whole number of
    // widths.
    const double bins = std::ceil((upperDb - lowerDb) / widthDb);
    if (!(bins >= 2.0 && bins <= Histogram::kMaxBins))
        return nullptr;
    if (historyLength < 0 || historyLength > Histogram::kMaxHistory)
        return nullptr;
    auto* h = new (std::nothrow) Histogram;
    if (h == nullptr)
        return nullptr;
    h->binCount = static_cast<std::int16_t>(bins);
    h->historyLength = historyLength;
    h->lowerDb = lowerDb;
    h->upperDb = upperDb;
    h->widthDb = widthDb;
    h->reciprocalWidth = 1.0 / widthDb;
    clearValues(*h);
    fillBinPowers(*h);
    return h;
}

void HistogramFree(Histogram* histogram)
{
    delete histogram;
}

void HistogramReset(Histogram& histogram) noexcept
{
    // The bin powers depend on the settings alone: they stay as created.
    clearValues(histogram);
}

bool HistogramAdd(Histogram& h, double valueDb) noexcept
{
    // NaN has no bin: floor(NaN) would index outside the counters.
    if (std::isnan(valueDb))
        return false;
    if (h.historyLength == 0)
    {
        // Without a history, position counts the adds. Stopping at the 32-bit maximum keeps every
        // counter from wrapping.
        if (h.position == kLastCount)
            return false;
    }
    else
    {
        // The slot at position holds the bin of the value added historyLength adds ago.
        const std::int16_t oldest = h.history[h.position];
        if (oldest != kEmptyEntry)
            --h.counters[oldest];
    }

    // A value at upperDb can give a bin equal to binCount, so the index is capped at the last bin.
    const double clamped = std::clamp(valueDb, h.lowerDb, h.upperDb);
    const double bin = std::floor((clamped - h.lowerDb) * h.reciprocalWidth);
    const std::int32_t last = h.binCount - 1;
    const std::int32_t index = bin < last ? static_cast<std::int32_t>(bin) : last;
    ++h.counters[index];

    if (h.historyLength == 0)
    {
        ++h.position;
    }
    else
    {
        h.history[h.position] = static_cast<std::int16_t>(index);
        // The ring wraps, so the next add overwrites the oldest entry.
        h.position = (h.position + 1) % static_cast<std::uint32_t>(h.historyLength);
    }
    return true;
}

double HistogramPowerMean(const Histogram& h, double thresholdDb) noexcept
{
    std::uint64_t n = 0;
    double energy = 0.0;
    for (std::int32_t j = startBin(h, thresholdDb); j < h.binCount; ++j)
    {
        n += h.counters[j];
        energy += h.counters[j] * h.binPowers[j];
    }
    // An empty selection gives the range's lower end.
    if (n == 0)
        return h.lowerDb;
    // The energy mean of the selected bins' centre powers, in dB.
    return 10.0 * std::log10(energy / static_cast<double>(n));
}

double HistogramPercentile(const Histogram& h, double percent, double thresholdDb) noexcept
{
    const std::int32_t first = startBin(h, thresholdDb);
    std::uint64_t total = 0;
    for (std::int32_t j = first; j < h.binCount; ++j)
        total += h.counters[j];
    // No selected values gives 0.0.
    if (total == 0)
        return 0.0;

    // Rank 1 is the smallest selected value, rank total the largest.
    const double target = (static_cast<double>(total) - 1.0) * (percent / 100.0) + 1.0;
    std::uint64_t below = 0;
    for (std::int32_t j = first; j < h.binCount; ++j)
    {
        const std::uint64_t upTo = below + h.counters[j];
        // upTo > below skips empty bins. Inside the bin, the rank is placed by its offset: below
        // 2, two values and rank 3 give (3 - 2 - 0.5) / 2 = 0.25 of the width above the edge.
        if (static_cast<double>(upTo) >= target && upTo > below)
        {
            const double edge = h.lowerDb + j * h.widthDb;
            return edge + h.widthDb * (target - static_cast<double>(below) - 0.5) / static_cast<double>(upTo - below);
        }
        below = upTo;
    }
    // Reached when the rank lies beyond total, as with a percent above 100.
    return 0.0;
}

double HistogramPercentile(const Histogram& h, double percent) noexcept
{
    // A threshold of lowerDb gives start bin 0, so every bin is selected.
    return HistogramPercentile(h, percent, h.lowerDb);
}

std::int32_t HistogramBinCount(const Histogram& h) noexcept
{
    return h.binCount;
}

const std::uint32_t* HistogramCounters(const Histogram& h) noexcept
{
    return h.counters;
}
