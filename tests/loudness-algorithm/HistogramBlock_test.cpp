/*
 * Tests two histogram block classes, the integrated and range settings on both through a typed
 * suite and every other case on SR3201EB8D. In each frame the block takes a value, an accept flag
 * and, when given a third input, a reset; accepted values are counted in dB bins whose geometry
 * comes from the lower, upper, width and history parameters. An update computes the configured
 * percentiles and gated power means into the outputs. It comes after a set count of accepted
 * values or when the flag drops with values pending, and publishes a percentile list and, when
 * asked, the bin counters, which TransmitterLog records. A setting that fails its checks throws
 * and keeps the previous histogram or list, and a rebuild empties the histogram.
 */
#include "HistogramBlock.h"
#include "HistogramBlock2.h"

#include "ShapedBlockRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{
constexpr const char* kLower = "F92B9504";
constexpr const char* kUpper = "C526AA5D";
constexpr const char* kWidth = "1A833C24";
constexpr const char* kHistory = "4C06F273";
constexpr const char* kInterval = "89EA468F";
constexpr const char* kPercentages = "31B1CB9D";
constexpr const char* kLinearInput = "DAC187B0";
constexpr const char* kPublishCounters = "D23CC6DA";
constexpr const char* kGates = "47159343";
constexpr const char* kPercentileThreshold = "EE4D3EAE";
constexpr const char* kRelative = "B17DEC3D";
// Names of the two lists the block publishes; the log entries are told apart by these names.
constexpr const char* kPercentilesOut = "1CD41FE6";
constexpr const char* kCountersOut = "44F930D1";

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// How many values the block's histogram holds.
template <class Block>
std::uint64_t countHeld(const Block& block)
{
    // Dereferenced without a check, so the histogram must already be built, that is, all four
    // range parameters set.
    const Histogram& h = *block.GetHistogram();
    const std::uint32_t* counters = HistogramCounters(h);
    // The 64-bit start value makes accumulate add in 64 bits rather than in the counters' 32-bit
    // type.
    return std::accumulate(counters, counters + HistogramBinCount(h), std::uint64_t{0});
}

// The histogram is built only once all four are set; history is included so that a call with
// default arguments completes it.
void setRange(AlgoBase& block, double lower, double upper, double width, double history = 0.0)
{
    block.SetDataParm(kLower, lower);
    block.SetDataParm(kUpper, upper);
    block.SetDataParm(kWidth, width);
    block.SetDataParm(kHistory, history);
}

// The integrated-loudness histogram of the graph: value and accept flag in,
// gated mean and 0.0 out.
template <class Block>
void configureIntegrated(Block& block, double interval)
{
    // 135 dB in steps of 0.05 gives 2700 bins whose edges fall on multiples of 0.05, so -23.0
    // starts a bin centred at -22.975.
    setRange(block, -120.0, 15.0, 0.05);
    block.SetDataParm(kPercentages, numberList({}));
    block.SetDataParm(kGates, numberList({-10.0}));
    block.SetDataParm(kRelative, 1.0);
    block.SetDataParm(kInterval, interval);
}

// The loudness-range histogram of the graph: 10th and 95th percentiles above
// -20 LU, and the absolute-gated mean.
template <class Block>
void configureRange(Block& block, double interval)
{
    // The half-bin offset puts the 1350 bin centres on tenths of a dB: -23.0 is the centre of the
    // bin from -23.05.
    setRange(block, -119.95, 15.05, 0.1);
    block.SetDataParm(kPercentages, numberList({10.0, 95.0}));
    block.SetDataParm(kGates, numberList({-100.0}));
    block.SetDataParm(kPercentileThreshold, numberList({-20.0}));
    block.SetDataParm(kRelative, 1.0);
    block.SetDataParm(kInterval, interval);
}

template <class Block>
class HistogramBlockTest : public ::testing::Test
{
protected:
    // Accepts each value (flag 1), then lowers the flag once: one update over all of them.
    template <class Rig>
    std::vector<double> feedThenDrop(Rig& rig, const std::vector<double>& values)
    {
        for (double v : values)
            rig.RunFrame({v, 1.0});
        // The flag drops here, which brings the update; the -300 is not accepted because the flag
        // is 0.
        return rig.RunFrame({-300.0, 0.0});
    }
};

using BothClasses = ::testing::Types<SR8ABD8CE8, SR3201EB8D>;
TYPED_TEST_SUITE(HistogramBlockTest, BothClasses);

TYPED_TEST(HistogramBlockTest, IntegratedSettingsGiveTheGatedMean)
{
    ShapedBlockRig<TypeParam> rig(2, 2);
    configureIntegrated(rig.block, 15.0);
    rig.Start();
    // Output 1 has no result behind it (no percentages, one gate), so it is 0.0.
    EXPECT_EQ(rig.Outputs(), (std::vector<double>{-120.0, 0.0})); // lower edge until the first update
    const std::vector<double> out = this->feedThenDrop(rig, {-23.0, -23.0, -23.0, -20.0, -40.0});
    // The mean of all five, at centres -22.975, -19.975 and -39.975, is about -22.96, so the
    // relative gate at about -32.96 drops -40; the four left give 10 * log10((3 * 10^-2.2975 +
    // 10^-1.9975) / 4) = -22.0100.
    EXPECT_NEAR(out[0], -22.0100, 5e-5);
    EXPECT_EQ(out[1], 0.0);
}

TYPED_TEST(HistogramBlockTest, RangeSettingsGiveThePercentilesAndTheAbsoluteMean)
{
    ShapedBlockRig<TypeParam> rig(2, 3);
    configureRange(rig.block, 15.0);
    rig.Start();
    EXPECT_EQ(rig.Outputs(), (std::vector<double>{-119.95, -119.95, -119.95}));
    const std::vector<double> out = this->feedThenDrop(rig, {-23.0, -23.0, -23.0, -20.0});
    // Taking rank p * (n - 1) + 1 spread evenly over a bin's count: 0.1 * 3 + 1 = 1.3 among the
    // three values in the bin from -23.05 gives -23.05 + 0.1 * (1.3 - 0.5) / 3 = -23.0233.
    EXPECT_NEAR(out[0], -23.0233, 5e-5);
    // Rank 0.95 * 3 + 1 = 3.85 is 0.85 into the single value in the bin from -20.05: -20.05 + 0.1
    // * 0.35 = -20.015.
    EXPECT_NEAR(out[1], -20.015, 5e-5);
    EXPECT_NEAR(out[1] - out[0], 3.0083, 5e-5);
    // -100 LU below the mean keeps every value: the mean itself (bin centres -23.0 and -20.0).
    EXPECT_NEAR(out[2], 10.0 * std::log10((3 * std::pow(10.0, -2.3) + std::pow(10.0, -2.0)) / 4.0), 1e-9);
}

class HistogramUpdateTest : public ::testing::Test
{
protected:
    // The constructor body runs after both members are built, so the log hears every publication
    // from the first Start.
    HistogramUpdateTest() { log.Listen(rig.block, {kPercentilesOut, kCountersOut}); }

    std::size_t updates() const
    {
        std::size_t n = 0;
        for (const auto& entry : log.entries)
            n += entry.name == kPercentilesOut;
        return n;
    }

    ShapedBlockRig<SR3201EB8D> rig{2, 3};
    TransmitterLog log;
};

TEST_F(HistogramUpdateTest, NothingAcceptedMeansNoUpdate)
{
    configureRange(rig.block, 15.0);
    rig.Start();
    for (int i = 0; i < 40; ++i)
        rig.RunFrame({-23.0, 0.0});
    EXPECT_EQ(updates(), 0u);
    // With no update the first output keeps the lower edge.
    EXPECT_EQ(rig.Outputs()[0], -119.95);
}

TEST_F(HistogramUpdateTest, AnUpdateFollowsTheIntervalOrTheDroppingFlag)
{
    configureRange(rig.block, 15.0);
    rig.Start();
    for (int i = 0; i < 7; ++i)
        rig.RunFrame({-23.0, 1.0});
    EXPECT_EQ(updates(), 0u);
    // A falling flag with values pending updates at once, before the interval of 15 is reached.
    rig.RunFrame({-23.0, 0.0}); // the flag drops with 7 values pending
    EXPECT_EQ(updates(), 1u);
    // The 10th percentile of 7 values in the bin from -23.05: rank 1.6 of 7.
    EXPECT_NEAR(rig.Outputs()[0], -23.05 + 0.1 * (1.6 - 0.5) / 7.0, 1e-9);
    // The flag was already low and nothing is pending, so no update.
    rig.RunFrame({-23.0, 0.0}); // nothing pending
    EXPECT_EQ(updates(), 1u);
    for (int i = 0; i < 15; ++i)
        rig.RunFrame({-20.0, 1.0});
    // The interval counts accepted values since the last update: the 15th brings the second
    // update.
    EXPECT_EQ(updates(), 2u); // after the 15th accepted value
    // The percentile list holds one value per percentage, two here; the gated mean is not in it.
    EXPECT_EQ(log.entries.back().values.size(), 2u);
}

TEST_F(HistogramUpdateTest, AnIntervalOfZeroOrLessUpdatesAtEveryExecution)
{
    for (double interval : {0.0, -5.0})
    {
        // The same rig is reconfigured, restarted and stopped for each interval, so updates from
        // the earlier pass are subtracted.
        configureRange(rig.block, interval);
        rig.Start();
        const std::size_t before = updates();
        for (int i = 0; i < 5; ++i)
            rig.RunFrame({-23.0, 0.0}); // even without new values
        EXPECT_EQ(updates() - before, 5u) << interval;
        rig.Stop();
    }
}

TEST_F(HistogramUpdateTest, ANaNIntervalCountsAsOne)
{
    configureRange(rig.block, kNaN);
    rig.Start();
    rig.RunFrame({-23.0, 1.0});
    rig.RunFrame({-23.0, 1.0});
    // Taken as an interval of one, each accepted value brings an update.
    EXPECT_EQ(updates(), 2u);
}

TEST_F(HistogramUpdateTest, CountersArePublishedInOneReusedList)
{
    // With an interval of 1, each accepted frame updates and publishes the counters.
    configureRange(rig.block, 1.0);
    rig.block.SetDataParm(kPublishCounters, 1.0);
    rig.Start();
    rig.RunFrame({-23.0, 1.0});
    rig.RunFrame({-20.0, 1.0});
    std::vector<const TransmitterLog::Entry*> counters;
    for (const auto& entry : log.entries)
        if (entry.name == kCountersOut)
            counters.push_back(&entry);
    ASSERT_EQ(counters.size(), 2u);
    // One counter per bin, 1350, and the two held values sum to 2.
    EXPECT_EQ(counters[1]->values.size(), 1350u);
    EXPECT_EQ(std::accumulate(counters[1]->values.begin(), counters[1]->values.end(), 0.0), 2.0);
    EXPECT_EQ(counters[0]->object, counters[1]->object); // no list is made by an update

    rig.Stop();
    // The range is changed while stopped; 2700 bins need a list of a new size.
    setRange(rig.block, -120.0, 15.0, 0.05); // a rebuild resizes the list
    rig.Start();
    rig.RunFrame({-23.0, 1.0});
    EXPECT_EQ(log.entries.back().name, kCountersOut);
    EXPECT_EQ(log.entries.back().values.size(), 2700u);

    rig.block.SetDataParm(kPublishCounters, 0.0);
    rig.RunFrame({-23.0, 1.0});
    // With publishing off, an update ends with the percentile list instead of the counters.
    EXPECT_EQ(log.entries.back().name, kPercentilesOut);
}

TEST(HistogramBlock, AResetInputKeepsOnlyTheValueOfItsOwnExecution)
{
    ShapedBlockRig<SR3201EB8D> rig(3, 1);
    setRange(rig.block, -119.95, 15.05, 0.1);
    rig.block.SetDataParm(kPercentages, numberList({50.0}));
    rig.block.SetDataParm(kInterval, 100.0);
    rig.Start();
    rig.RunFrame({-30.0, 1.0, 0.0});
    rig.RunFrame({-30.0, 1.0, 0.0});
    // The reset in this frame drops the two -30 values; only this frame's -23 is held. The
    // interval of 100 keeps the count from bringing an update.
    rig.RunFrame({-23.0, 1.0, 1.0});
    EXPECT_EQ(countHeld(rig.block), 1u);
    EXPECT_EQ(rig.block.GetAcceptedCount(), 1);
}

TEST(HistogramBlock, OneInputAcceptsEveryValue)
{
    // With one input there is no flag, so every value is accepted.
    ShapedBlockRig<SR3201EB8D> rig(1, 1);
    setRange(rig.block, -119.95, 15.05, 0.1);
    rig.block.SetDataParm(kPercentages, numberList({100.0}));
    rig.Start();
    EXPECT_NEAR(rig.Run(-23.0), -23.0, 1e-9);
    // The 100th percentile of {-23, -20} is rank 2, the single value in the bin from -20.05, at
    // its centre -20.0.
    EXPECT_NEAR(rig.Run(-20.0), -20.0, 1e-9);
}

TEST(HistogramBlock, ALinearZeroIsCountedAsMinus200Db)
{
    ShapedBlockRig<SR3201EB8D> rig(1, 1);
    // 300 bins of 1 dB from -300, so the bin index is the dB value plus 300.
    setRange(rig.block, -300.0, 0.0, 1.0);
    rig.block.SetDataParm(kPercentages, numberList({0.0}));
    rig.block.SetDataParm(kLinearInput, 1.0);
    rig.Start();
    // Zero counts as -200 dB, bin 100; the 0th percentile of its one value is the bin centre,
    // -199.5.
    EXPECT_NEAR(rig.Run(0.0), -199.5, 1e-9);
    EXPECT_NEAR(rig.Run(0.1), -199.5, 1e-9); // the lowest value held: -200
    EXPECT_EQ(HistogramCounters(*rig.block.GetHistogram())[100], 1u);
    // 0.1 read as linear gives 20 * log10(0.1) = -20 dB, bin 280.
    EXPECT_EQ(HistogramCounters(*rig.block.GetHistogram())[280], 1u); // -20 dB
}

TEST(HistogramBlock, NaNValuesAreNotAccepted)
{
    ShapedBlockRig<SR3201EB8D> rig(2, 1);
    setRange(rig.block, -119.95, 15.05, 0.1);
    rig.block.SetDataParm(kPercentages, numberList({50.0}));
    rig.block.SetDataParm(kInterval, 15.0);
    rig.Start();
    rig.RunFrame({kNaN, 1.0});
    EXPECT_EQ(rig.block.GetAcceptedCount(), 0);
    rig.RunFrame({kNaN, 0.0});
    // The NaN was not accepted, so the falling flag finds nothing pending.
    EXPECT_EQ(rig.Outputs()[0], -119.95); // no update: nothing was pending
}

TEST(HistogramBlock, ResultsThatDoNotFitAreComputedButNotOutput)
{
    ShapedBlockRig<SR3201EB8D> rig(1, 2);
    setRange(rig.block, -119.95, 15.05, 0.1);
    // Two percentages and one gate make three results for two outputs: the gated mean is computed
    // but has no output.
    rig.block.SetDataParm(kPercentages, numberList({0.0, 100.0}));
    rig.block.SetDataParm(kGates, numberList({-70.0}));
    rig.Start();
    EXPECT_EQ(rig.Outputs(), (std::vector<double>{-119.95, -119.95}));
    rig.Run(-23.0);
    EXPECT_NEAR(rig.Outputs()[0], -23.0, 1e-9);
    EXPECT_NEAR(rig.Outputs()[1], -23.0, 1e-9);
    ASSERT_EQ(rig.block.GetGatedMeans().size(), 1u);
    EXPECT_NEAR(rig.block.GetGatedMeans()[0], -23.0, 1e-9);
}

TEST(HistogramBlock, OutputsBeyondTheResultsCarryZero)
{
    ShapedBlockRig<SR3201EB8D> rig(1, 4);
    setRange(rig.block, -119.95, 15.05, 0.1);
    rig.block.SetDataParm(kPercentages, numberList({50.0}));
    // One percentage and one gate fill outputs 0 and 1; outputs 2 and 3 carry 0.0.
    rig.block.SetDataParm(kGates, numberList({-70.0}));
    rig.Start();
    rig.Run(-23.0);
    const std::vector<double> out = rig.Outputs();
    EXPECT_NEAR(out[0], -23.0, 1e-9);
    EXPECT_NEAR(out[1], -23.0, 1e-9);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_EQ(out[3], 0.0);
}

TEST(HistogramBlock, NotReadyUntilTheHistogramAndThePercentagesExist)
{
    ShapedBlockRig<SR3201EB8D> rig(2, 2);
    const char* reason = "The histogram has not been constructed (one or more parameters have not been set).";
    EXPECT_STREQ(rig.block.GetNotReadyReason(), reason);
    setRange(rig.block, -119.95, 15.05, 0.1);
    EXPECT_STREQ(rig.block.GetNotReadyReason(), reason);
    // With the range and the percentages set, no reason is given.
    rig.block.SetDataParm(kPercentages, numberList({})); // an empty list counts as set
    EXPECT_EQ(rig.block.GetNotReadyReason(), nullptr);

    ShapedBlockRig<SR3201EB8D> partial(2, 2);
    partial.block.SetDataParm(kPercentages, numberList({}));
    partial.block.SetDataParm(kLower, -120.0);
    partial.block.SetDataParm(kUpper, 15.0);
    partial.block.SetDataParm(kWidth, 0.05); // history still unset
    // Without history the histogram is not built even though the other three are set.
    EXPECT_EQ(partial.block.GetHistogram(), nullptr);
    EXPECT_STREQ(partial.block.GetNotReadyReason(), reason);
}

TEST(HistogramBlock, DefaultsGiveTheMedianAndAbsoluteThresholds)
{
    ShapedBlockRig<SR3201EB8D> rig(1, 1);
    rig.block.ApplyDefaults();
    setRange(rig.block, -119.95, 15.05, 0.1);
    rig.Start();
    rig.Run(-30.0);
    rig.Run(-20.0);
    // Taken with the defaults, the median of -30, -20 and -10 is rank 0.5 * 2 + 1 = 2, the centre
    // of the bin from -20.05, -20.0.
    EXPECT_NEAR(rig.Run(-10.0), -20.0, 1e-9);
}

TEST(HistogramBlock, RefusedSettingsKeepTheOldHistogramSettings)
{
    ShapedBlockRig<SR3201EB8D> rig(2, 2);
    setRange(rig.block, -120.0, 15.0, 0.05);
    rig.block.SetDataParm(kPercentages, numberList({50.0}));

    struct Refused
    {
        const char* parm;
        double value;
    };
    for (const Refused& r : {Refused{kUpper, -120.0},  // no range
                             Refused{kUpper, -119.96}, // one bin
                             Refused{kWidth, 1e-4},    // 1350000 bins
                             Refused{kWidth, 0.0}, Refused{kWidth, -1.0}, Refused{kWidth, kNaN},
                             Refused{kLower, kNaN}, Refused{kHistory, -1.0}, Refused{kHistory, kNaN},
                             Refused{kHistory, 262145.0}, Refused{kHistory, 1e12}})
    {
        // Each refused value throws the same text and leaves the lower, upper, width and history
        // of the histogram unchanged.
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(r.parm, r.value); }), "779C1C50") << r.parm << " " << r.value;
        const Histogram& h = *rig.block.GetHistogram();
        EXPECT_EQ(h.lowerDb, -120.0);
        EXPECT_EQ(h.upperDb, 15.0);
        EXPECT_EQ(h.widthDb, 0.05);
        EXPECT_EQ(h.historyLength, 0);
    }
}

TEST(HistogramBlock, ARebuildDropsEveryValue)
{
    ShapedBlockRig<SR3201EB8D> rig(2, 1);
    setRange(rig.block, -120.0, 15.0, 0.05, 2.9);
    rig.block.SetDataParm(kPercentages, numberList({50.0}));
    rig.block.SetDataParm(kInterval, 100.0);
    // The history of 2.9 is truncated to 2.
    EXPECT_EQ(rig.block.GetHistogram()->historyLength, 2); // truncated
    rig.Start();
    rig.RunFrame({-23.0, 1.0});
    rig.Stop();
    // Changing the width while stopped rebuilds the histogram with 135 / 1 = 135 bins, emptying it
    // and the accepted count.
    rig.block.SetDataParm(kWidth, 1.0);
    EXPECT_EQ(HistogramBinCount(*rig.block.GetHistogram()), 135);
    EXPECT_EQ(countHeld(rig.block), 0u);
    EXPECT_EQ(rig.block.GetAcceptedCount(), 0);
}

TEST(HistogramBlock, RefusedPercentagesKeepTheListInForce)
{
    ShapedBlockRig<SR3201EB8D> rig(1, 2);
    setRange(rig.block, -119.95, 15.05, 0.1);
    rig.block.SetDataParm(kPercentages, numberList({100.0}));

    // Three percentages do not fit two outputs.
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kPercentages, numberList({10.0, 95.0, 50.0})); }), "F15A8AE8");
    // Percentages outside [0, 100] and NaN are refused with a different text.
    for (double bad : {100.5, -0.1, kNaN})
        EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kPercentages, numberList({10.0, bad})); }), "B51763FA")
            << bad;
    auto grid = std::make_unique<SRDataObject>(SRDataObject::Dimensions{1, 2}, SRDataTypeDouble);
    // A two-dimensional array and a text are refused as percentages.
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kPercentages, std::move(grid)); }), "154547ED");
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kPercentages, "50"); }), "154547ED");

    rig.Start();
    rig.Run(-30.0);
    EXPECT_EQ(rig.block.GetPercentiles().size(), 1u);
    // The single 100th percentile is still in force, so output 1 carries 0.0.
    EXPECT_NEAR(rig.Run(-20.0), -20.0, 1e-9); // still the 100th percentile alone
    EXPECT_EQ(rig.Outputs()[1], 0.0);
}

TEST(HistogramBlock, OnePercentageTooManyForOneOutput)
{
    ShapedBlockRig<SR3201EB8D> rig(2, 1);
    // Two percentages for one output are refused before any range is set.
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kPercentages, numberList({10.0, 95.0})); }), "F15A8AE8");
}

TEST(HistogramBlock, RefusedGatesKeepTheListInForce)
{
    ShapedBlockRig<SR3201EB8D> rig(1, 1);
    setRange(rig.block, -120.0, 15.0, 0.05);
    rig.block.SetDataParm(kPercentages, numberList({}));
    rig.block.SetDataParm(kGates, numberList({-70.0}));
    // Two gates for one output are refused; a text or an array is refused with another text.
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kGates, numberList({-70.0, -10.0})); }), "B998F4D5");
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kGates, "-70"); }), "C52F431E");
    auto grid = std::make_unique<SRDataObject>(SRDataObject::Dimensions{1, 1}, SRDataTypeDouble);
    EXPECT_EQ(ThrownText([&] { rig.block.SetDataParm(kGates, std::move(grid)); }), "C52F431E");
    rig.Start();
    EXPECT_NEAR(rig.Run(-80.0), -120.0, 1e-9); // below the -70 gate: nothing selected
    // -23.0 falls in the bin from -23.0, centred at -22.975.
    EXPECT_NEAR(rig.Run(-23.0), -22.975, 1e-9);
}

TEST(HistogramBlock, GatesAreTakenAsTheyAre)
{
    ShapedBlockRig<SR3201EB8D> rig(1, 4);
    setRange(rig.block, -120.0, 15.0, 0.05);
    rig.block.SetDataParm(kPercentages, numberList({}));
    const double inf = std::numeric_limits<double>::infinity();
    rig.block.SetDataParm(kGates, numberList({kNaN, 1e300, -inf, -1e300}));
    rig.Start();
    rig.Run(-23.0);
    // NaN and far above select nothing (the lower edge); far below selects every value.
    const std::vector<double> out = rig.Outputs();
    // When nothing is selected, a gated mean gives the lower edge, -120.
    EXPECT_EQ(out[0], -120.0);
    EXPECT_EQ(out[1], -120.0);
    EXPECT_NEAR(out[2], -22.975, 1e-9);
    EXPECT_NEAR(out[3], -22.975, 1e-9);
}

TEST(HistogramBlock, PercentileThresholdAboveTheRangeGivesZero)
{
    ShapedBlockRig<SR3201EB8D> rig(1, 1);
    setRange(rig.block, -119.95, 15.05, 0.1);
    rig.block.SetDataParm(kPercentages, numberList({100.0}));
    rig.block.SetDataParm(kPercentileThreshold, numberList({20.0}));
    rig.Start();
    // A threshold of 20 lies above the upper edge of 15.05 and selects nothing; a percentile then
    // gives 0.0, where a gated mean would give the lower edge.
    EXPECT_EQ(rig.Run(-23.0), 0.0);
}
} // namespace
