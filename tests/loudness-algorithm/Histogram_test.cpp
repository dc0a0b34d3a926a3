#include "Histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{
struct HistogramDeleter
{
    void operator()(Histogram* h) const { HistogramFree(h); }
};
using HistogramPtr = std::unique_ptr<Histogram, HistogramDeleter>;

HistogramPtr create(double lower, double upper, double width, int history = 0)
{
    return HistogramPtr(HistogramCreate(lower, upper, width, history));
}

// The settings of the two histograms of the loudness graph.
HistogramPtr integratedHistogram()
{
    return create(-120.0, 15.0, 0.05);
}
HistogramPtr rangeHistogram()
{
    return create(-119.95, 15.05, 0.1);
}

std::uint64_t countHeld(const Histogram& h)
{
    const std::uint32_t* counters = HistogramCounters(h);
    return std::accumulate(counters, counters + HistogramBinCount(h), std::uint64_t{0});
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Histogram, GraphSettingsGiveTheirBinCounts)
{
    EXPECT_EQ(HistogramBinCount(*integratedHistogram()), 2700);
    EXPECT_EQ(HistogramBinCount(*rangeHistogram()), 1350);
}

TEST(Histogram, GatedMeanUsesBinCentresAndTheNearestEdge)
{
    HistogramPtr h = integratedHistogram();
    for (double v : {-23.0, -23.0, -23.0, -20.0, -40.0})
        ASSERT_TRUE(HistogramAdd(*h, v));
    // Bin centres -22.975 (x3), -19.975 and -39.975.
    const double absolute = HistogramPowerMean(*h, h->lowerDb);
    EXPECT_NEAR(absolute, -22.9618, 5e-5);
    // The relative gate -10 LU at -32.9618 moves to the edge -32.95: -40 drops out.
    EXPECT_NEAR(HistogramPowerMean(*h, absolute - 10.0), -22.0100, 5e-5);
}

TEST(Histogram, PercentilesInterpolateInsideTheirBin)
{
    HistogramPtr h = rangeHistogram();
    for (double v : {-23.0, -23.0, -23.0, -20.0})
        HistogramAdd(*h, v);
    const double threshold = HistogramPowerMean(*h, h->lowerDb) - 20.0;
    const double p10 = HistogramPercentile(*h, 10.0, threshold);
    const double p95 = HistogramPercentile(*h, 95.0, threshold);
    EXPECT_NEAR(p10, -23.0233, 5e-5); // rank 1.3 of 3 values in the bin from -23.05
    EXPECT_NEAR(p95, -20.015, 5e-5);  // rank 3.85, the one value in the bin from -20.05
    EXPECT_NEAR(p95 - p10, 3.0083, 5e-5);
}

TEST(Histogram, TheRthOfKValuesInABinSitsAtItsShareOfTheBin)
{
    HistogramPtr h = create(0.0, 10.0, 1.0);
    for (int i = 0; i < 4; ++i)
        HistogramAdd(*h, 5.3);
    // Ranks 1 ... 4 are percentages 0, 33.3, 66.7, 100: edge 5 + (r - 0.5) / 4.
    for (int r = 1; r <= 4; ++r)
        EXPECT_NEAR(HistogramPercentile(*h, (r - 1) * 100.0 / 3.0), 5.0 + (r - 0.5) / 4.0, 1e-12) << "rank " << r;
}

TEST(Histogram, ASingleValueOnABinCentreIsEveryPercentile)
{
    HistogramPtr h = rangeHistogram();
    HistogramAdd(*h, -23.0);
    for (double percent : {0.0, 10.0, 50.0, 95.0, 100.0})
        EXPECT_NEAR(HistogramPercentile(*h, percent), -23.0, 1e-9) << percent;
}

TEST(Histogram, AnEmptySelectionGivesTheLowerEdgeOrZero)
{
    HistogramPtr h = integratedHistogram();
    EXPECT_EQ(HistogramPowerMean(*h, -30.0), -120.0);
    for (double percent : {0.0, 50.0, 100.0})
        EXPECT_EQ(HistogramPercentile(*h, percent, -30.0), 0.0) << percent;

    HistogramAdd(*h, -23.0);
    for (double above : {15.1, 1e300, kInf, kNaN})
    {
        EXPECT_EQ(HistogramPowerMean(*h, above), -120.0) << above;
        EXPECT_EQ(HistogramPercentile(*h, 100.0, above), 0.0) << above;
    }
}

TEST(Histogram, AThresholdBelowTheRangeSelectsEveryBin)
{
    HistogramPtr h = integratedHistogram();
    HistogramAdd(*h, -130.0); // counted in bin 0
    HistogramAdd(*h, -23.0);
    const double all = 10.0 * std::log10((std::pow(10.0, -11.9975) + std::pow(10.0, -2.2975)) / 2.0);
    for (double below : {-120.0, -500.0, -1e300, -kInf})
    {
        EXPECT_NEAR(HistogramPowerMean(*h, below), all, 1e-9) << below;
        EXPECT_NEAR(HistogramPercentile(*h, 0.0, below), -119.975, 1e-9) << below;
    }
}

TEST(Histogram, ValuesOutsideTheRangeCountInTheEndBins)
{
    HistogramPtr h = integratedHistogram();
    for (double v : {15.0, 40.0, kInf, -120.0, -300.0, -kInf})
        EXPECT_TRUE(HistogramAdd(*h, v)) << v;
    const std::uint32_t* counters = HistogramCounters(*h);
    EXPECT_EQ(counters[0], 3u);
    EXPECT_EQ(counters[2699], 3u);
    EXPECT_EQ(countHeld(*h), 6u);
}

TEST(Histogram, NaNIsDropped)
{
    HistogramPtr h = integratedHistogram();
    EXPECT_FALSE(HistogramAdd(*h, kNaN));
    EXPECT_EQ(countHeld(*h), 0u);
    EXPECT_EQ(h->position, 0u);

    HistogramPtr windowed = create(-120.0, 15.0, 0.05, 2);
    HistogramAdd(*windowed, -23.0);
    EXPECT_FALSE(HistogramAdd(*windowed, kNaN));
    HistogramAdd(*windowed, -20.0);
    EXPECT_EQ(countHeld(*windowed), 2u); // the NaN took no place in the window
}

TEST(Histogram, AHistoryKeepsOnlyTheLastValues)
{
    HistogramPtr h = create(0.0, 10.0, 1.0, 3);
    for (double v : {1.5, 2.5, 3.5, 4.5})
        HistogramAdd(*h, v);
    const std::uint32_t* counters = HistogramCounters(*h);
    EXPECT_EQ(counters[1], 0u);
    EXPECT_EQ(counters[2], 1u);
    EXPECT_EQ(counters[3], 1u);
    EXPECT_EQ(counters[4], 1u);
    EXPECT_EQ(countHeld(*h), 3u);
}

TEST(Histogram, StopsCountingAtTheLastCount)
{
    HistogramPtr h = integratedHistogram();
    h->position = 4294967295u;
    EXPECT_FALSE(HistogramAdd(*h, -23.0));
    EXPECT_EQ(countHeld(*h), 0u);
}

TEST(Histogram, ResetForgetsEveryValue)
{
    HistogramPtr h = create(0.0, 10.0, 1.0, 3);
    HistogramAdd(*h, 4.5);
    HistogramAdd(*h, 5.5);
    HistogramReset(*h);
    EXPECT_EQ(countHeld(*h), 0u);
    EXPECT_EQ(HistogramPowerMean(*h, 0.0), 0.0);
    for (double v : {1.5, 2.5, 3.5, 4.5}) // no value from before the reset leaves the window
        HistogramAdd(*h, v);
    EXPECT_EQ(countHeld(*h), 3u);
    EXPECT_NEAR(HistogramPowerMean(*h, 0.0), 10.0 * std::log10((std::pow(10.0, 0.25) + std::pow(10.0, 0.35) +
                                                                 std::pow(10.0, 0.45)) / 3.0), 1e-12);
}

struct SettingsCase
{
    std::string name;
    double lower;
    double upper;
    double width;
    int history;
    bool accepted;
};

void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class HistogramSettingsTest : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(HistogramSettingsTest, CreateRefusesWhatItCannotHold)
{
    const SettingsCase& c = GetParam();
    HistogramPtr h = create(c.lower, c.upper, c.width, c.history);
    EXPECT_EQ(h != nullptr, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistogramSettingsTest,
    ::testing::Values(SettingsCase{"TwoBins", 0.0, 2.0, 1.0, 0, true},
                      SettingsCase{"LargestBinCount", 0.0, 16384.0, 1.0, 0, true},
                      SettingsCase{"LargestHistory", 0.0, 10.0, 1.0, 262144, true},
                      SettingsCase{"OneBin", 0.0, 1.0, 1.0, 0, false},
                      SettingsCase{"TooManyBins", 0.0, 16385.0, 1.0, 0, false},
                      SettingsCase{"EdgesReversed", 10.0, 0.0, 1.0, 0, false},
                      SettingsCase{"EdgesEqual", 5.0, 5.0, 1.0, 0, false},
                      SettingsCase{"ZeroWidth", 0.0, 10.0, 0.0, 0, false},
                      SettingsCase{"NegativeWidth", 0.0, 10.0, -1.0, 0, false},
                      SettingsCase{"TinyWidth", 0.0, 10.0, 1e-300, 0, false},
                      SettingsCase{"NaNLower", kNaN, 10.0, 1.0, 0, false},
                      SettingsCase{"NaNUpper", 0.0, kNaN, 1.0, 0, false},
                      SettingsCase{"NaNWidth", 0.0, 10.0, kNaN, 0, false},
                      SettingsCase{"InfiniteUpper", 0.0, kInf, 1.0, 0, false},
                      SettingsCase{"InfiniteWidth", 0.0, 10.0, kInf, 0, false},
                      SettingsCase{"RangeBeyondDoubles", -1e308, 1e308, 1e300, 0, false},
                      SettingsCase{"NegativeHistory", 0.0, 10.0, 1.0, -1, false},
                      SettingsCase{"HistoryTooLong", 0.0, 10.0, 1.0, 262145, false}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST(Histogram, FreeIgnoresNull)
{
    HistogramFree(nullptr);
}
} // namespace
