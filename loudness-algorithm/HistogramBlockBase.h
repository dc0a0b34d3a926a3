#pragma once

#include "AlgoBase.h"
#include "Histogram.h"
#include "SRDataObject.h"

#include <cstdint>
#include <memory>
#include <vector>

// The behaviour shared by HistogramBlock and HistogramBlock2: counts accepted
// values (dB) in a Histogram and, at every update, derives power means above
// gate thresholds and percentiles above a threshold, writes them to its
// outputs and publishes the percentiles.
//
// Inputs: 0 the value; 1 (with 2 or 3 inputs) the accept flag, a value is
// counted only while it is >= 1; 2 (with 3 inputs) the reset flag, >= 1
// forgets every value. Outputs: first the percentiles in list order, then the
// gated means in list order, 0.0 on any further output; results that do not
// fit are computed but not output.
//
// An update happens when the values accepted since the last one reach the
// update interval, or when the accept flag drops with values pending. It
// takes the thresholds relative (LU) to the power mean of the whole histogram
// when "B17DEC3D" is 1, absolute (dB) when it is 0.
//
// Data parameters (scalars are read at every execution; an unset scalar reads
// as its "Default"):
//   "F92B9504", "C526AA5D", "1A833C24", "4C06F273"  lower edge, upper edge and
//       bin width in dB, and history length (truncated; 0 keeps every value).
//       Once all four are set, every change builds a new histogram (all values
//       dropped); settings the histogram refuses (a history length that is not
//       a number from 0 to 262144 included) are refused with "779C1C50" and the
//       old histogram stays.
//   "89EA468F"  update interval in accepted values (truncated); 1 after
//       construction; 0 or less updates at every execution; NaN counts as 1.
//   "31B1CB9D"  percentages, a list of numbers 0 ... 100, one output each
//       ("Default" 50). Refused: not a one-dimensional list of numbers
//       "154547ED", longer than the outputs "F15A8AE8", an element outside
//       0 ... 100 or NaN "B51763FA".
//   "47159343"  gate thresholds, a list of numbers taken as they are, one
//       gated mean each. Refused: not a one-dimensional list of numbers
//       "C52F431E", longer than the outputs "B998F4D5".
//   "EE4D3EAE"  percentile threshold: its first number; unset or empty means
//       the lower edge.
//   "DAC187B0"  non-zero: input 0 is a linear amplitude (below 1e-10 it
//       counts as -200 dB).
//   "D23CC6DA"  non-zero: publish every bin counter under "44F930D1" at
//       every update. The list is allocated when the switch turns on (and when
//       the histogram is rebuilt), never by an update.
//   "B17DEC3D"  1: thresholds relative to the power mean; 0: absolute.
// Refused values leave the block as it was; the block keeps its own copies of
// the accepted lists, so it never reads a list it has not accepted.
// Transmitter parameters: "1CD41FE6" the percentiles (one number each) and
// "44F930D1" the bin counters.
//
// Not ready until the histogram exists and "31B1CB9D" has been accepted.
// Start forgets every value and writes the lower edge to the outputs that
// carry results.
//
// Threads: callbacks and lifecycle on the configuring thread; Execute on the
// processing thread, never at the same time. Execute allocates nothing; an
// update costs one pass over the selected bins per query.
class HistogramBlockBase : public AlgoBase
{
public:
    ~HistogramBlockBase() override;

    const char* GetNotReadyReason() override;
    void Start() override;

    void Execute() noexcept;

    // Null until the four range parameters have produced a histogram.
    const Histogram* GetHistogram() const { return histogram_; }
    std::int32_t GetAcceptedCount() const { return acceptedCount_; }
    const std::vector<double>& GetPercentiles() const { return percentileResults_; }
    const std::vector<double>& GetGatedMeans() const { return gatedResults_; }

protected:
    // 1 to 3 inputs, 0 to 100 outputs.
    explicit HistogramBlockBase(const BlockConstructionRecord& record);

private:
    void RebuildHistogram(const DataParm& parm, const SRDataObject& value);
    void SetPercentiles(const DataParm& parm, const SRDataObject& value);
    void SetGates(const DataParm& parm, const SRDataObject& value);
    void onCounterPublishingChanged(const DataParm& parm, const SRDataObject& value);
    // Sizes the published counter list to the histogram while publishing is on.
    void prepareCounterList();
    void update() noexcept;

    Histogram* histogram_ = nullptr; // owned
    std::int32_t acceptedCount_ = 0; // values accepted since the last update
    std::vector<double> percentages_;        // the accepted "31B1CB9D"
    std::vector<double> gates_;              // the accepted "47159343"
    std::vector<double> percentileResults_;  // one per percentage
    std::vector<double> gatedResults_;       // one per gate
    bool percentagesSet_ = false;
    double percentileThresholdDb_ = 0.0;     // used at the last update
    std::unique_ptr<SRDataObject> publishedPercentiles_; // "1CD41FE6"
    std::unique_ptr<SRDataObject> publishedCounters_;    // "44F930D1"; only while publishing is on

    // Bound elements of the scalar parameters; null while unset (or not a number).
    double* lowerDb_ = nullptr;
    double* upperDb_ = nullptr;
    double* widthDb_ = nullptr;
    double* historyLength_ = nullptr;
    double* updateInterval_ = nullptr;
    double* linearInput_ = nullptr;
    double* publishCounters_ = nullptr;
    double* relativeThresholds_ = nullptr;
    const SRDataObject* percentileThreshold_ = nullptr; // value of "EE4D3EAE"
};
