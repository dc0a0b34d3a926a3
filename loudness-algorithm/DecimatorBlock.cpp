#include "DecimatorBlock.h"

#include "DataParmFunctor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* kClassId = "6331D08D";

constexpr const char* kCoefficientsParm = "39B54326";
constexpr const char* kRateParm = "B3DDD87A";
constexpr const char* kTypeParm = "37F8E895";
constexpr const char* kPhaseOffsetParm = "5DBDE7C6";
constexpr const char* kClearParm = "19185CE8";

constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kBadCoefficients = "EEE934EE";
constexpr const char* kBadRate = "B818C2D7";
constexpr const char* kBadType = "16661943";

constexpr std::int32_t kMaxChannels = 128;
constexpr std::int32_t kTypeMax = 1;
// "DataType" property value that marks a number parameter.
constexpr double kDataTypeNumber = 2.0;
// Runs the clear callback before the other callbacks of a change.
constexpr double kClearUpdateOrder = -1.0;
} // namespace

SR2E8897F0::SR2E8897F0(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record), channelCount_(record.numInputs),
      zeroRuns_(static_cast<std::size_t>(record.numInputs), 0)
{
    if (record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;

    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kCoefficientsParm,
                           std::make_unique<DataParm>(kCoefficientsParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SR2E8897F0::onCoefficientsChanged)));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kRateParm, std::make_unique<DataParm>(kRateParm, nullptr, DataParmElementBinding(),
                                                                 MakeDataParmFunctor(this, &SR2E8897F0::onRateChanged)));
    parms.RegisterDataParm(kTypeParm, std::make_unique<DataParm>(kTypeParm, nullptr, DataParmElementBinding(),
                                                                 MakeDataParmFunctor(this, &SR2E8897F0::onTypeChanged)));
    parms.RegisterDataParm(kPhaseOffsetParm,
                           std::make_unique<DataParm>(kPhaseOffsetParm, nullptr, DataParmElementBinding(&phaseOffset_)));
    SetParmProperty(kPhaseOffsetParm, "DataType", kDataTypeNumber);
    parms.RegisterDataParm(kClearParm,
                           std::make_unique<DataParm>(kClearParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SR2E8897F0::onClearRequested)));
    SetParmProperty(kClearParm, "UpdateOrder", kClearUpdateOrder);

    SetDataParm(kTypeParm, "Normal");
    SetDataParm(kPhaseOffsetParm, 0.0);
}

const char* SR2E8897F0::GetNotReadyReason()
{
    if (downsamplingRate_ == 0)
        return "The DownsamplingRate has not been set.";
    if (coefficientCount_ == 0)
        return "The filter-coefficients have not been set.";
    return nullptr;
}

void SR2E8897F0::Start()
{
    writePosition_ = 0;
    clearHistory();
    // Phase counter = (R - offset) remainder R, the remainder taking the sign of
    // the dividend: an offset beyond R starts the counter below 0, and the first
    // output comes once it has counted up to 0.
    double offset = phaseOffset_ != nullptr ? std::trunc(*phaseOffset_) : 0.0;
    if (!std::isfinite(offset))
        offset = 0.0;
    const double rate = downsamplingRate_;
    phaseCounter_ = rate > 0.0 ? static_cast<std::int32_t>(std::fmod(rate - offset, rate)) : 0;
}

void SR2E8897F0::Execute() noexcept
{
    if (coefficientCount_ == 0)
        return;
    storeInputs([this](std::int32_t c) { return ReadInput(c); });
    if (phaseCounter_ == 0)
        writeOutputs(false);
    advance();
}

double SR2E8897F0::filterChannel(std::int32_t c) const noexcept
{
    const std::int32_t n = coefficientCount_;
    const std::int32_t position = writePosition_;
    const double* coefficients = coefficients_.data();
    const double* row = history_.data() + static_cast<std::size_t>(c) * n;
    // Input j executions ago sits at (position + j) mod N: first the tail of
    // the row from position on, then its start.
    const std::int32_t tailLength = n - position;
    double y;
    if (combinationType_ == kTypeNormal)
    {
        y = 0.0;
        for (std::int32_t j = 0; j < tailLength; ++j)
            y += coefficients[j] * row[position + j];
        for (std::int32_t j = tailLength; j < n; ++j)
            y += coefficients[j] * row[j - tailLength];
    }
    else
    {
        y = kMaxCombinationFloor;
        for (std::int32_t j = 0; j < tailLength; ++j)
            y = std::max(y, coefficients[j] * row[position + j]);
        for (std::int32_t j = tailLength; j < n; ++j)
            y = std::max(y, coefficients[j] * row[j - tailLength]);
    }
    return y;
}

void SR2E8897F0::onCoefficientsChanged(const DataParm&, const SRDataObject& value)
{
    if (value.GetDimensions().size() != 1 || value.GetType() != SRDataTypeDouble)
        throw kBadCoefficients;
    const std::uint64_t count = value.GetElementCount();
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw kBadCoefficients;
    const double* values = count > 0 ? value.Doubles() : nullptr;

    const auto n = static_cast<std::int32_t>(count);
    if (n != coefficientCount_)
    {
        // Allocate everything before changing anything, so a failed allocation leaves the block as it was.
        std::vector<double> coefficients(values, values + n);
        std::vector<double> history(static_cast<std::size_t>(channelCount_) * n, 0.0);
        coefficients_.swap(coefficients);
        history_.swap(history);
        coefficientCount_ = n;
        writePosition_ = 0;
        std::fill(zeroRuns_.begin(), zeroRuns_.end(), n);
    }
    else
    {
        std::copy(values, values + n, coefficients_.begin());
    }
    coefficientsFinite_ = std::all_of(coefficients_.begin(), coefficients_.end(),
                                      [](double coefficient) { return std::isfinite(coefficient); });
}

void SR2E8897F0::onRateChanged(const DataParm&, const SRDataObject& value)
{
    if (value.GetType() != SRDataTypeDouble || value.IsEmpty())
        throw kBadRate;
    const double rate = std::trunc(value.Doubles()[0]);
    // Also refuses NaN and rates that do not fit the 32-bit counter.
    if (!(rate >= 1.0) || rate > std::numeric_limits<std::int32_t>::max())
        throw kBadRate;
    phaseCounter_ = 0;
    downsamplingRate_ = static_cast<std::int32_t>(rate);
}

void SR2E8897F0::onTypeChanged(const DataParm&, const SRDataObject& value)
{
    if (value.GetType() != SRDataTypeString || value.IsEmpty())
        throw kBadType;
    const std::string& text = value.Strings()[0];
    if (text == "Normal")
        combinationType_ = kTypeNormal;
    else if (text == "Max")
        combinationType_ = kTypeMax;
    else
        throw kBadType;
}

void SR2E8897F0::onClearRequested(const DataParm&, const SRDataObject&)
{
    clearHistory();
}

void SR2E8897F0::clearHistory()
{
    std::fill(history_.begin(), history_.end(), 0.0);
    std::fill(zeroRuns_.begin(), zeroRuns_.end(), coefficientCount_);
}
