#pragma once

#include <cstdint>

// A fixed-bin histogram of levels in dB, with a fixed capacity of 16384 bins
// and 262144 history entries whatever the settings, so it is one allocation
// that never grows. Bin j covers [lower + j * width, lower + (j + 1) * width);
// a value at or below the lower edge counts in bin 0, one at or above the
// upper edge in the last bin. Queries use each bin's centre, not the values:
// a value is represented within half a bin width.
//
// With history length 0 every added value stays counted (up to 4294967295
// values, then the histogram stops counting); with N > 0 only the last N.
//
// Threads: none of its own. HistogramCreate and HistogramFree allocate and
// belong to the configuring thread; the other operations allocate nothing.
struct Histogram
{
    static constexpr std::int32_t kMaxBins = 16384;
    static constexpr std::int32_t kMaxHistory = 262144;

    std::int16_t binCount;       // 2 ... 16384
    std::int32_t historyLength;  // 0 ... 262144; 0 keeps every value
    std::uint32_t position;      // values added (history 0), or the next ring index (history N)
    double lowerDb;              // lower edge
    double upperDb;              // upper edge
    double widthDb;              // bin width
    double reciprocalWidth;      // 1 / width, per dB
    std::uint32_t counters[kMaxBins];   // values per bin; the first binCount are used
    std::int16_t history[kMaxHistory];  // ring of bin indices, -1 empty; the first historyLength are used
    double binPowers[kMaxBins];         // 10^(centre of bin j / 10)
};

// A new histogram, or null when the settings are refused: lower >= upper (or
// either edge not a number), a width that is not a positive number, a bin
// count ceil((upper - lower) / width) below 2 or above 16384 (reckoned as a
// double, so no setting reaches an undefined conversion), history below 0 or
// above 262144; also null when the memory cannot be had.
Histogram* HistogramCreate(double lowerDb, double upperDb, double widthDb, int historyLength);
// Releases the histogram; null is ignored.
void HistogramFree(Histogram* histogram);
// Forgets every value.
void HistogramReset(Histogram& histogram) noexcept;
// Counts a value in dB. NaN and values arriving after the 4294967295th
// (history 0) are dropped; returns whether the value was counted.
bool HistogramAdd(Histogram& histogram, double valueDb) noexcept;
// The power mean, in dB, of the bin centres from the bin edge nearest to the
// threshold upward; the lower edge when that selects no value.
double HistogramPowerMean(const Histogram& histogram, double thresholdDb) noexcept;
// The percent (0 ... 100) percentile, in dB, of the values from the bin edge
// nearest to the threshold upward, interpolated inside its bin; 0.0 when that
// selects no value.
double HistogramPercentile(const Histogram& histogram, double percent, double thresholdDb) noexcept;
// The same over every value (threshold = the lower edge).
double HistogramPercentile(const Histogram& histogram, double percent) noexcept;
std::int32_t HistogramBinCount(const Histogram& histogram) noexcept;
// The bin counters, HistogramBinCount of them.
const std::uint32_t* HistogramCounters(const Histogram& histogram) noexcept;
