// Where a gate or percentile threshold starts the selection of bins: the
// integer part (toward zero) of (threshold - lower) / width + 0.5, negative
// starts at bin 0, at or beyond the bin count selects nothing. So the
// selection starts at the bin edge nearest to the threshold, and a threshold
// on a bin centre (half-way between two edges) starts at the upper edge.
//
// The expected start bins below are worked out by hand from that rule, and
// each query's value from the bins it selects. They catch a rule that drops
// the half bin (floor of the quotient alone), that rounds up (ceil), or that
// rounds a centre to the even edge; the same shapes reach the block's gated
// means and percentile threshold.
//
// Truncating and flooring the sum (trunc(x + 0.5) against floor(x + 0.5))
// part ways only where the sum is negative, that is, for thresholds more than
// half a bin below the lower edge; both then start at bin 0, which the cases
// below the lower edge hold.

#include "Histogram.h"
#include "HistogramBlock.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct HistogramDeleter
{
    void operator()(Histogram* h) const { HistogramFree(h); }
};
using HistogramPtr = std::unique_ptr<Histogram, HistogramDeleter>;

// Eight bins; both geometries are exact in binary, so a threshold given in
// bins lands exactly where the case says.
struct Geometry
{
    const char* name;
    double lowerDb;
    double widthDb;
};
constexpr Geometry kGeometries[] = {{"Unit", 0.0, 1.0}, {"QuarterBelowZero", -2.0, 0.25}};
constexpr int kBins = 8;

constexpr int kNone = kBins; // the start bin of a threshold that selects nothing

struct StartBinCase
{
    const char* name;
    double thresholdInBins; // (threshold - lower) / width
    int startBin;           // worked out by hand from the rule
};

void PrintTo(const StartBinCase& c, std::ostream* os)
{
    *os << c.name;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const StartBinCase kStartBinCases[] = {
    {"FarBelowTheLowerEdge", -1e6, 0},
    {"MoreThanHalfABinBelowTheLowerEdge", -1.75, 0},
    {"JustOverHalfABinBelowTheLowerEdge", -0.5625, 0},
    {"HalfABinBelowTheLowerEdge", -0.5, 0},
    {"OnTheLowerEdge", 0.0, 0},
    {"BelowTheFirstCentre", 0.4375, 0},
    {"OnTheFirstCentre", 0.5, 1},
    {"AboveTheFirstCentre", 0.5625, 1},
    {"AQuarterAboveAnEdge", 3.25, 3},
    {"OnAnEdge", 3.0, 3},
    {"AQuarterBelowAnEdge", 2.75, 3},
    {"OnTheCentreOfAnEvenBin", 2.5, 3},
    {"OnTheCentreOfAnOddBin", 5.5, 6},
    {"BelowTheLastCentre", 7.4375, 7},
    {"OnTheLastCentre", 7.5, kNone},
    {"OnTheUpperEdge", 8.0, kNone},
    {"NotANumber", kNaN, kNone},
};

// Bin j's centre.
double centreDb(const Geometry& g, int j)
{
    return g.lowerDb + (j + 0.5) * g.widthDb;
}

double thresholdDb(const Geometry& g, double thresholdInBins)
{
    return g.lowerDb + thresholdInBins * g.widthDb;
}

// The power mean of the centres of bins first to 7 (one value each), or the
// lower edge when none is selected.
double expectedPowerMean(const Geometry& g, int first)
{
    if (first >= kBins)
        return g.lowerDb;
    double sum = 0.0;
    for (int j = first; j < kBins; ++j)
        sum += std::pow(10.0, centreDb(g, j) / 10.0);
    return 10.0 * std::log10(sum / (kBins - first));
}

// The 0th percentile of one value in each selected bin: the value of bin
// first sits at its centre (rank 1 of 1 at half the bin); 0.0 when none is selected.
double expectedLowestPercentile(const Geometry& g, int first)
{
    return first >= kBins ? 0.0 : centreDb(g, first);
}

class HistogramStartBinTest : public ::testing::TestWithParam<StartBinCase>
{
};

TEST_P(HistogramStartBinTest, QueriesSelectFromTheEdgeNearestToTheThreshold)
{
    const StartBinCase& c = GetParam();
    for (const Geometry& g : kGeometries)
    {
        SCOPED_TRACE(g.name);
        HistogramPtr h(HistogramCreate(g.lowerDb, g.lowerDb + kBins * g.widthDb, g.widthDb, 0));
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(HistogramBinCount(*h), kBins);
        for (int j = 0; j < kBins; ++j)
            ASSERT_TRUE(HistogramAdd(*h, centreDb(g, j)));

        const double threshold = thresholdDb(g, c.thresholdInBins);
        EXPECT_NEAR(HistogramPowerMean(*h, threshold), expectedPowerMean(g, c.startBin), 1e-12);
        EXPECT_NEAR(HistogramPercentile(*h, 0.0, threshold), expectedLowestPercentile(g, c.startBin), 1e-12);
        // The top of the selection is the last value whatever the start, unless nothing is selected.
        EXPECT_NEAR(HistogramPercentile(*h, 100.0, threshold), c.startBin < kBins ? centreDb(g, kBins - 1) : 0.0,
                    1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, HistogramStartBinTest, ::testing::ValuesIn(kStartBinCases),
                         [](const ::testing::TestParamInfo<StartBinCase>& info) { return std::string(info.param.name); });

// The block takes its absolute gates and its percentile threshold through the
// same rule: every case at once, one gated mean per case, one value per bin.
TEST(HistogramBlockStartBin, AbsoluteGatesAndThePercentileThresholdStartAtTheNearestEdge)
{
    const Geometry& g = kGeometries[1];
    std::vector<double> gates;
    for (const StartBinCase& c : kStartBinCases)
        gates.push_back(thresholdDb(g, c.thresholdInBins));

    for (const StartBinCase& percentileCase : kStartBinCases)
    {
        SCOPED_TRACE(percentileCase.name);
        // One input (every value accepted); outputs: the 0th percentile, then the gated means.
        const auto outputs = static_cast<std::int32_t>(1 + gates.size());
        ShapedBlockRig<HistogramBlock> rig(1, outputs);
        rig.block.SetDataParm("F92B9504", g.lowerDb);
        rig.block.SetDataParm("C526AA5D", g.lowerDb + kBins * g.widthDb);
        rig.block.SetDataParm("1A833C24", g.widthDb);
        rig.block.SetDataParm("4C06F273", 0.0);
        rig.block.SetDataParm("31B1CB9D", numberList({0.0}));
        rig.block.SetDataParm("47159343", numberList(gates));
        rig.block.SetDataParm("EE4D3EAE", numberList({thresholdDb(g, percentileCase.thresholdInBins)}));
        rig.block.SetDataParm("B17DEC3D", 0.0); // absolute thresholds
        rig.block.SetDataParm("89EA468F", static_cast<double>(kBins));
        rig.Start();

        std::vector<double> out;
        for (int j = 0; j < kBins; ++j)
            out = rig.RunFrame({centreDb(g, j)}); // the update comes with the 8th value
        ASSERT_EQ(out.size(), static_cast<std::size_t>(outputs));
        EXPECT_NEAR(out[0], expectedLowestPercentile(g, percentileCase.startBin), 1e-12);
        for (std::size_t k = 0; k < gates.size(); ++k)
            EXPECT_NEAR(out[1 + k], expectedPowerMean(g, kStartBinCases[k].startBin), 1e-12)
                << "gate " << kStartBinCases[k].name;
    }
}
} // namespace
