/*
 * Runs a histogram block. Data-parameter callbacks check and store the range, the percentages and
 * the gates, and they build a Histogram once all four range values are bound. Execute counts each
 * accepted input and calls update when the count reaches the interval or when the accept flag
 * drops. update queries power means and percentiles, writes them to the outputs and fills lists
 * that the callbacks prepared beforehand. Each callback does its checks and allocations before it
 * swaps in new state, so a thrown refusal leaves the previous histogram and lists in place.
 */
#include "HistogramBlockBase.h"

#include "DataParmFunctor.h"
#include "LevelInDb.h"
#include "ParameterValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* kClassId = "97F77836";

constexpr const char* kLowerParm = "F92B9504";
constexpr const char* kUpperParm = "C526AA5D";
constexpr const char* kWidthParm = "1A833C24";
constexpr const char* kHistoryParm = "4C06F273";
constexpr const char* kIntervalParm = "89EA468F";
constexpr const char* kPercentagesParm = "31B1CB9D";
constexpr const char* kLinearInputParm = "DAC187B0";
constexpr const char* kPublishCountersParm = "D23CC6DA";
constexpr const char* kGatesParm = "47159343";
constexpr const char* kPercentileThresholdParm = "EE4D3EAE";
constexpr const char* kRelativeParm = "B17DEC3D";

constexpr const char* kPercentilesTransmitter = "1CD41FE6";
constexpr const char* kCountersTransmitter = "44F930D1";

constexpr const char* kRefusedSettings = "779C1C50";
constexpr const char* kPercentagesNotAList = "154547ED";
constexpr const char* kTooManyPercentages = "F15A8AE8";
constexpr const char* kPercentageOutOfRange = "B51763FA";
constexpr const char* kGatesNotAList = "C52F431E";
constexpr const char* kTooManyGates = "B998F4D5";

// These bounds on the input and output counts go to AlgoBase. The actual output count also caps
// how long the percentage and gate lists may be.
constexpr std::int32_t kMaxInputs = 3;
constexpr std::int32_t kMaxOutputs = 100;
constexpr double kDataTypeNumber = 2.0;

// True only for a one-dimensional list of doubles. An empty list qualifies.
bool isNumberList(const SRDataObject& value)
{
    return value.GetDimensions().size() == 1 && value.GetType() == SRDataTypeDouble;
}

// With no elements, Doubles() is not called and the vector is built from an empty null range, so
// the result is an empty list.
std::vector<double> copyList(const SRDataObject& value)
{
    const auto count = static_cast<std::size_t>(value.GetElementCount());
    const double* elements = count > 0 ? value.Doubles() : nullptr;
    return std::vector<double>(elements, elements + count);
}

// An unbound scalar is null and reads as the given fallback, so each caller picks the parameter's
// default where it reads it.
double readScalar(const double* bound, double unset)
{
    return bound != nullptr ? *bound : unset;
}
} // namespace

// The percentile list starts empty, matching the empty percentileResults_, until SetPercentiles
// replaces both together.
HistogramBlockBase::HistogramBlockBase(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxInputs, 0, kMaxOutputs, false, kClassId, record),
      publishedPercentiles_(std::make_unique<SRDataObject>(std::uint64_t{0}, SRDataTypeDouble))
{
    DataParmRegistry& parms = GetDataParmRegistry();
    // Binds each scalar parameter to the given member pointer, which stays null until a value is
    // set.
    auto scalar = [&](const char* name, double** element, std::unique_ptr<DataParmFunctorBase> callback) {
        parms.RegisterDataParm(name, std::make_unique<DataParm>(name, nullptr, DataParmElementBinding(element),
                                                                std::move(callback)));
        EnsureSampleRateParm();
        SetParmProperty(name, "DataType", kDataTypeNumber);
    };
    // Each range parameter gets its own functor, and all of them call RebuildHistogram.
    auto rebuild = [this] { return MakeDataParmFunctor(this, &HistogramBlockBase::RebuildHistogram); };

    scalar(kLowerParm, &lowerDb_, rebuild());
    scalar(kUpperParm, &upperDb_, rebuild());
    scalar(kWidthParm, &widthDb_, rebuild());
    scalar(kHistoryParm, &historyLength_, rebuild());
    // Has no callback because Execute reads it again at every execution.
    scalar(kIntervalParm, &updateInterval_, nullptr);
    parms.RegisterDataParm(kPercentagesParm,
                           std::make_unique<DataParm>(kPercentagesParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &HistogramBlockBase::SetPercentiles)));
    SetParmProperties(kPercentagesParm, 0.0, 100.0, 50.0, "lin", "pct");
    scalar(kLinearInputParm, &linearInput_, nullptr);
    SetParmProperties(kLinearInputParm, 0.0, 1.0, 0.0, "lin", "");
    scalar(kPublishCountersParm, &publishCounters_,
           MakeDataParmFunctor(this, &HistogramBlockBase::onCounterPublishingChanged));
    SetParmProperties(kPublishCountersParm, 0.0, 1.0, 0.0, "lin", "");
    parms.RegisterDataParm(kGatesParm, std::make_unique<DataParm>(kGatesParm, nullptr, DataParmElementBinding(),
                                                                  MakeDataParmFunctor(this, &HistogramBlockBase::SetGates)));
    parms.RegisterDataParm(kPercentileThresholdParm,
                           std::make_unique<DataParm>(kPercentileThresholdParm, &percentileThreshold_));
    scalar(kRelativeParm, &relativeThresholds_, nullptr);
    SetParmProperties(kRelativeParm, 0.0, 1.0, 0.0, "lin", "");

    RegisterTransmitterParm(kPercentilesTransmitter);
    RegisterTransmitterParm(kCountersTransmitter);

    // With interval 1, every accepted value triggers an update until the interval is changed.
    SetDataParm(kIntervalParm, 1.0);
}

HistogramBlockBase::~HistogramBlockBase()
{
    HistogramFree(histogram_);
}

const char* HistogramBlockBase::GetNotReadyReason()
{
    if (histogram_ == nullptr || !percentagesSet_)
        return "The histogram has not been constructed (one or more parameters have not been set).";
    return nullptr;
}

void HistogramBlockBase::Start()
{
    // Without a histogram there is nothing to reset, and no output is written.
    if (histogram_ == nullptr)
        return;
    HistogramReset(*histogram_);
    acceptedCount_ = 0;
    percentileThresholdDb_ = 0.0;
    // Only outputs that update fills with results get the lower edge. For example, with 100
    // outputs, 2 percentages and 1 gate, outputs 0 to 2 are written.
    const std::size_t carried = std::min<std::size_t>(static_cast<std::size_t>(GetNumOutputs()),
                                                      percentages_.size() + gates_.size());
    for (std::size_t k = 0; k < carried; ++k)
        WriteOutput(static_cast<std::int32_t>(k), histogram_->lowerDb);
}

void HistogramBlockBase::Execute() noexcept
{
    if (histogram_ == nullptr)
        return;
    const std::int32_t inputCount = GetNumInputs();
    // The reset comes before the value is counted, so a frame carrying the reset flag starts the
    // new history with its own value.
    if (inputCount == 3 && ReadInput(2) >= 1.0)
    {
        HistogramReset(*histogram_);
        acceptedCount_ = 0;
    }

    // With one input there is no accept flag and every value counts. The flag is kept so that the
    // drop test below uses the same reading.
    const bool flagged = inputCount >= 2;
    const double flag = flagged ? ReadInput(1) : 1.0;
    if (!flagged || flag >= 1.0)
    {
        double value = ReadInput(0);
        if (readScalar(linearInput_, 0.0) != 0.0)
            value = amplitudeLevelDb(value);
        // Saturates: with an interval beyond reach the count would otherwise overflow after years.
        if (HistogramAdd(*histogram_, value) && acceptedCount_ < std::numeric_limits<std::int32_t>::max())
            ++acceptedCount_;
    }

    // Compared as doubles: no interval, however large or infinite, is converted to an integer.
    double interval = std::trunc(readScalar(updateInterval_, 1.0));
    // Truncation keeps NaN, which would make the comparison below always false. An interval of 2.9
    // becomes 2, so every second accepted value updates. An interval of 0 or less updates at every
    // execution, because the count is always at least 0.
    if (std::isnan(interval))
        interval = 1.0;
    // A dropped flag flushes pending values at once. The check acceptedCount_ > 0 keeps a flag
    // that stays low from updating at every execution.
    const bool flagDropped = flagged && acceptedCount_ > 0 && flag < 1.0;
    if (acceptedCount_ >= interval || flagDropped)
        update();
}

void HistogramBlockBase::update() noexcept
{
    const Histogram& h = *histogram_;
    // The count restarts here, so the interval is measured from this update.
    acceptedCount_ = 0;

    // In relative mode with an offset of -20 dB, a gate of -10 selects bins from about -30 dB
    // upward.
    const double relative = readScalar(relativeThresholds_, 0.0);
    // The reference: the power mean of every value held.
    const double offset = relative == 1.0 ? HistogramPowerMean(h, h.lowerDb) : 0.0;

    for (std::size_t k = 0; k < gates_.size(); ++k)
        gatedResults_[k] = HistogramPowerMean(h, relative != 0.0 ? gates_[k] + offset : gates_[k]);

    // When firstNumber yields nothing, the lower edge is used, which selects every value.
    const double* first = firstNumber(percentileThreshold_);
    if (first != nullptr)
    {
        if (relative == 0.0)
            percentileThresholdDb_ = *first;
        else if (relative == 1.0)
            percentileThresholdDb_ = *first + offset;
    }
    const double threshold = first != nullptr ? percentileThresholdDb_ : h.lowerDb;
    for (std::size_t k = 0; k < percentages_.size(); ++k)
        percentileResults_[k] = HistogramPercentile(h, percentages_[k], threshold);

    // Example with 3 outputs, 2 percentages and 2 gates: outputs 0 and 1 take the percentiles,
    // output 2 takes gate 0 (k - 2), and gate 1 is computed but not output.
    const std::size_t outputCount = static_cast<std::size_t>(GetNumOutputs());
    const std::size_t percentileOutputs = std::min(outputCount, percentages_.size());
    const std::size_t resultOutputs = std::min(outputCount, percentages_.size() + gates_.size());
    for (std::size_t k = 0; k < outputCount; ++k)
    {
        double y = 0.0;
        if (k < percentileOutputs)
            y = percentileResults_[k];
        else if (k < resultOutputs)
            y = gatedResults_[k - percentages_.size()];
        WriteOutput(static_cast<std::int32_t>(k), y);
    }

    // SetPercentiles sized the published list together with percentileResults_, so the copy fits.
    // The list is transmitted at every update, even when it is empty.
    if (!percentileResults_.empty())
        std::copy(percentileResults_.begin(), percentileResults_.end(), publishedPercentiles_->Doubles());
    TransmitParm(kPercentilesTransmitter, publishedPercentiles_.get());
    // Publishing is skipped while the list does not match the current bin count. The counters
    // become doubles as they are copied.
    if (readScalar(publishCounters_, 0.0) != 0.0 && publishedCounters_ != nullptr &&
        publishedCounters_->GetElementCount() == static_cast<std::uint64_t>(h.binCount))
    {
        std::copy(h.counters, h.counters + h.binCount, publishedCounters_->Doubles());
        TransmitParm(kCountersTransmitter, publishedCounters_.get());
    }
}

void HistogramBlockBase::RebuildHistogram(const DataParm&, const SRDataObject&)
{
    // Until all four range parameters are bound, the call throws the refusal.
    if (lowerDb_ == nullptr || upperDb_ == nullptr || widthDb_ == nullptr || historyLength_ == nullptr)
        throw kRefusedSettings;
    // Checked as a double before the conversion: NaN and huge lengths are refused here.
    const double history = std::trunc(*historyLength_);
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(history >= 0.0 && history <= Histogram::kMaxHistory))
        throw kRefusedSettings;
    // The new histogram is created before the old one is freed, so a refusal or a failed
    // allocation leaves the previous histogram and its values in use.
    Histogram* created = HistogramCreate(*lowerDb_, *upperDb_, *widthDb_, static_cast<int>(history));
    if (created == nullptr)
        throw kRefusedSettings;
    HistogramFree(histogram_);
    histogram_ = created;
    acceptedCount_ = 0;
    // A rebuild can change the bin count, so the counter list is resized here rather than in
    // update.
    prepareCounterList();
}

void HistogramBlockBase::SetPercentiles(const DataParm&, const SRDataObject& value)
{
    if (!isNumberList(value))
        throw kPercentagesNotAList;
    // The length is checked against the actual output count, so every percentile has an output.
    if (value.GetElementCount() > static_cast<std::uint64_t>(GetNumOutputs()))
        throw kTooManyPercentages;
    std::vector<double> percentages = copyList(value);
    for (double p : percentages)
        if (!(p >= 0.0 && p <= 100.0)) // NaN too
            throw kPercentageOutOfRange;

    // Everything that can throw happens before the swaps, so a refused or failed call leaves the
    // percentages, the results and the published list unchanged. Afterwards there is still one
    // result per percentage.
    std::vector<double> results(percentages.size(), 0.0);
    auto published = std::make_unique<SRDataObject>(static_cast<std::uint64_t>(percentages.size()), SRDataTypeDouble);
    percentages_.swap(percentages);
    percentileResults_.swap(results);
    publishedPercentiles_ = std::move(published);
    percentagesSet_ = true;
}

void HistogramBlockBase::SetGates(const DataParm&, const SRDataObject& value)
{
    if (!isNumberList(value))
        throw kGatesNotAList;
    if (value.GetElementCount() > static_cast<std::uint64_t>(GetNumOutputs()))
        throw kTooManyGates;
    std::vector<double> gates = copyList(value);
    // Allocation comes before the swaps, as in SetPercentiles. Gate values are taken without any
    // range check.
    std::vector<double> results(gates.size(), 0.0);
    gates_.swap(gates);
    gatedResults_.swap(results);
}

void HistogramBlockBase::onCounterPublishingChanged(const DataParm&, const SRDataObject&)
{
    // Turning publishing off releases the list, so the null check in update skips the counters.
    if (readScalar(publishCounters_, 0.0) != 0.0)
        prepareCounterList();
    else
        publishedCounters_.reset();
}

void HistogramBlockBase::prepareCounterList()
{
    if (histogram_ == nullptr || readScalar(publishCounters_, 0.0) == 0.0)
        return;
    const auto bins = static_cast<std::uint64_t>(histogram_->binCount);
    // A list of the right size is kept, so turning publishing on again or rebuilding with the same
    // bin count does not allocate.
    if (publishedCounters_ == nullptr || publishedCounters_->GetElementCount() != bins)
        publishedCounters_ = std::make_unique<SRDataObject>(bins, SRDataTypeDouble);
}
