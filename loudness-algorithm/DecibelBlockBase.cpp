#include "DecibelBlockBase.h"

#include "DoublePair.h"
#include "ParameterValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* kClassId = "6B65668E";
constexpr const char* kFactorParm = "FE8FBE7E";
constexpr const char* kDirectionParm = "6AD4907C";
constexpr const char* kOffsetParm = "5EA6CFE6";

constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kNoNumber = "3A9B00F5";

constexpr std::int32_t kMaxChannels = 1024;

// True when each of the n values equals value (so never when either is NaN);
// the values two at a time.
bool allEqualTo(const double* values, std::int32_t n, double value)
{
    const DoublePair pairOfValue = makePair(value, value);
    DoublePairMask differs{};
    std::int32_t k = 0;
    for (; k + 1 < n; k += 2)
        differs |= makePair(values[k], values[k + 1]) != pairOfValue;
    bool equal = (differs[0] | differs[1]) == 0;
    for (; k < n; ++k)
        equal = equal && values[k] == value;
    return equal;
}

double requireNumber(const SRDataObject& value)
{
    const double* number = firstNumber(&value);
    if (number == nullptr)
        throw kNoNumber;
    return *number;
}
} // namespace

DecibelBlockBase::DecibelBlockBase(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record), channelCount_(record.numInputs)
{
    if (record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;
    convertedInputs_.assign(static_cast<std::size_t>(channelCount_), std::numeric_limits<double>::quiet_NaN());
    conversions_.assign(static_cast<std::size_t>(channelCount_), 0.0);
}

void DecibelBlockBase::Start()
{
    forgetConversions();
}

void DecibelBlockBase::forgetConversions() noexcept
{
    std::fill(convertedInputs_.begin(), convertedInputs_.end(), std::numeric_limits<double>::quiet_NaN());
}

void DecibelBlockBase::registerParameters(std::unique_ptr<DataParmFunctorBase> factorCallback,
                                          std::unique_ptr<DataParmFunctorBase> directionCallback,
                                          std::unique_ptr<DataParmFunctorBase> offsetCallback)
{
    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kFactorParm, std::make_unique<DataParm>(kFactorParm, nullptr, DataParmElementBinding(),
                                                                   std::move(factorCallback)));
    EnsureSampleRateParm();
    SetDataParm(kFactorParm, 20.0);
    parms.RegisterDataParm(kDirectionParm, std::make_unique<DataParm>(kDirectionParm, nullptr, DataParmElementBinding(),
                                                                      std::move(directionCallback)));
    EnsureSampleRateParm();
    // The algorithm's ApplyDefaults gives the direction its first value: forward.
    SetParmProperties(kDirectionParm, 0.0, 1.0, 0.0, "lin", "");
    parms.RegisterDataParm(kOffsetParm, std::make_unique<DataParm>(kOffsetParm, nullptr, DataParmElementBinding(),
                                                                   std::move(offsetCallback)));
    EnsureSampleRateParm();
    SetDataParm(kOffsetParm, 0.0);
}

void DecibelBlockBase::Execute() noexcept
{
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < channelCount_; ++c)
        output[c] = convert(ReadInput(c));
}

void DecibelBlockBase::onFactorChanged(const DataParm&, const SRDataObject& value)
{
    factor_ = requireNumber(value);
    forgetConversions();
}

void DecibelBlockBase::onDirectionChanged(const DataParm&, const SRDataObject& value)
{
    inverse_ = requireNumber(value) != 0.0;
    forgetConversions();
}

void DecibelBlockBase::onOffsetChanged(const DataParm&, const SRDataObject& value)
{
    offset_ = requireNumber(value);
    forgetConversions();
}

inline double DecibelBlockBase::convert(double x) const noexcept
{
    // Added to every forward input so that 0 has a finite level (-15 * factor + offset).
    constexpr double kForwardBias = 1e-15;
    return inverse_ ? std::pow(10.0, (x - offset_) / factor_) : std::log10(x + kForwardBias) * factor_ + offset_;
}

void DecibelBlockBase::ExecuteFrames(const double* const* inputs, double* const* outputs,
                                     std::int32_t executions) noexcept
{
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < channelCount_; ++c)
    {
        const auto ch = static_cast<std::size_t>(c);
        const double* x = inputs[c];
        double* y = outputs[c];
        double converted = convertedInputs_[ch];
        double conversion = conversions_[ch];
        // A channel that holds its value for the whole run (a silent one above
        // all) is found by one comparison over the run, which vectorises,
        // rather than by a branch per execution; a moving one by its first value.
        if (x[0] == converted && allEqualTo(x, executions, converted))
        {
            std::fill_n(y, executions, conversion);
        }
        else
        {
            for (std::int32_t k = 0; k < executions; ++k)
            {
                if (x[k] != converted)
                {
                    converted = x[k];
                    conversion = convert(converted);
                }
                y[k] = conversion;
            }
        }
        convertedInputs_[ch] = converted;
        conversions_[ch] = conversion;
        output[c] = conversion;
    }
}
