/*
 * Tracks a running minimum or maximum of the inputs, either one extreme over all channels or one
 * per channel. The two parameter callbacks choose the function and the mode; setting the function
 * and Start both go through ResetExtremes, which gives every extreme the start value of that
 * function. Execute handles one frame. ExecuteFrames handles a batch on single-output blocks and,
 * outside "sample" mode, hands it to runGlobal, which takes two executions at a time yet matches
 * repeated Execute calls.
 */
#include "MinMaxBlockBase.h"

#include "DataParmFunctor.h"
#include "DoublePair.h"
#include "ParameterValues.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr const char* kClassId = "63A06AD8";
constexpr const char* kFunctionParm = "2CECF817";
constexpr const char* kModeParm = "6252FDFF";
constexpr const char* kUnequalChannelCounts = "AA114637";
constexpr const char* kBadFunction = "89C7CEE7";
constexpr const char* kBadMode = "84912EF2";

constexpr std::int32_t kMaxChannels = 1000;

// Start values: beyond every level and power this system measures.
constexpr double kMinStart = 1e38;
constexpr double kMaxStart = -1e38;
} // namespace

MinMaxBlockBase::MinMaxBlockBase(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record)
{
    // Per-channel blocks compare each channel only with its own extreme, so they need exactly one
    // input per output; a single-output block keeps only runningExtreme_.
    const bool perChannel = record.numOutputs >= 2;
    if (perChannel && record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;
    // Zeros only hold the places; ResetExtremes puts in the real start values once a function is
    // set or the block starts.
    if (perChannel)
        channelExtremes_.assign(static_cast<std::size_t>(record.numOutputs), 0.0);

    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kFunctionParm,
                           std::make_unique<DataParm>(kFunctionParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &MinMaxBlockBase::onFunctionChanged)));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kModeParm, std::make_unique<DataParm>(kModeParm, nullptr, DataParmElementBinding(),
                                                                 MakeDataParmFunctor(this, &MinMaxBlockBase::onModeChanged)));
    // The default mode follows the layout: "channel_global" when extremes are kept per channel,
    // "global" otherwise.
    SetDataParm(kModeParm, perChannel ? "channel_global" : "global");
}

const char* MinMaxBlockBase::GetNotReadyReason()
{
    // Checked first, so a block without a function reports that even if its mode is also wrong.
    if (function_ == kFunctionNone)
        return "The type of function to compute must be set.";
    if (!channelExtremes_.empty() && mode_ != kModeChannelGlobal)
        return "Only CHANNEL_GLOBAL mode is supported for output-channels > 1.";
    return nullptr;
}

void MinMaxBlockBase::Start()
{
    ResetExtremes();
}

void MinMaxBlockBase::ResetExtremes() noexcept
{
    // With no function the start is 0.0; Execute returns before writing in that state, so no
    // output shows it.
    const double start = function_ == kFunctionMin ? kMinStart : function_ == kFunctionMax ? kMaxStart : 0.0;
    runningExtreme_ = start;
    std::fill(channelExtremes_.begin(), channelExtremes_.end(), start);
}

void MinMaxBlockBase::Execute() noexcept
{
    if (function_ == kFunctionNone)
        return;
    const std::int32_t inputCount = GetNumInputs();
    if (mode_ == kModeChannelGlobal && !channelExtremes_.empty())
    {
        // Output c is written every execution, even when channel c's extreme did not move.
        for (std::int32_t c = 0; c < inputCount; ++c)
        {
            const double x = ReadInput(c);
            double& extreme = channelExtremes_[static_cast<std::size_t>(c)];
            if (function_ == kFunctionMin ? x < extreme : x > extreme)
                extreme = x;
            WriteOutput(c, extreme);
        }
        return;
    }
    // The reset comes before the comparison, so only this execution's channels count against the
    // start value: for "max" with every input at -2e38 the output is -1e38, because no input
    // passes the start.
    if (mode_ == kModeSample)
        ResetExtremes();
    runningExtreme_ = extremeOf(runningExtreme_, [this](std::int32_t c) { return ReadInput(c); }, inputCount);
    WriteOutput(0, runningExtreme_);
}

void MinMaxBlockBase::onFunctionChanged(const DataParm&, const SRDataObject& value)
{
    const std::string* text = firstText(&value);
    // A refused text throws before ResetExtremes, leaving the function and the extremes as they
    // were; an accepted one is stored first so the reset uses the new function's start.
    if (text != nullptr && *text == "min")
        function_ = kFunctionMin;
    else if (text != nullptr && *text == "max")
        function_ = kFunctionMax;
    else
        throw kBadFunction;
    ResetExtremes();
}

void MinMaxBlockBase::onModeChanged(const DataParm&, const SRDataObject& value)
{
    const std::string* text = firstText(&value);
    // Unlike a function change, a mode change keeps the current extremes.
    if (text != nullptr && *text == "global")
        mode_ = kModeGlobal;
    else if (text != nullptr && *text == "sample")
        mode_ = kModeSample;
    else if (text != nullptr && *text == "channel_global")
        mode_ = kModeChannelGlobal;
    else
        throw kBadMode;
}

template <class Value>
inline double MinMaxBlockBase::extremeOf(double extreme, Value value, std::int32_t count) const noexcept
{
    if (function_ == kFunctionMin)
    {
        for (std::int32_t c = 0; c < count; ++c)
        {
            const double x = value(c);
            // The same strict test as x < extreme, so an equal value or NaN leaves extreme
            // unchanged.
            if (extreme > x)
                extreme = x;
        }
    }
    else
    {
        for (std::int32_t c = 0; c < count; ++c)
        {
            const double x = value(c);
            if (x > extreme)
                extreme = x;
        }
    }
    return extreme;
}

template <class Beyond>
double MinMaxBlockBase::runGlobal(const double* const* inputs, double* output, std::int32_t executions,
                                  double unreached, Beyond beyond) const noexcept
{
    // With strict comparisons the running extreme ends as the first value,
    // in the order of the comparisons, that is the most extreme one (NaN
    // never counts). So it is the same to take each execution's extreme over
    // the channels first, from a start that every value reaches or passes,
    // and compare only that with the running extreme: the executions' own
    // extremes do not depend on each other and are formed two at a time.
    const std::int32_t inputCount = GetNumInputs();
    double extreme = runningExtreme_;
    std::int32_t k = 0;
    for (; k + 1 < executions; k += 2)
    {
        // Lane 0 of the pair collects execution k's extreme over the channels, lane 1 that of
        // execution k + 1.
        DoublePair ofExecutions = makePair(unreached, unreached);
        for (std::int32_t c = 0; c < inputCount; ++c)
            ofExecutions = beyond(makePair(inputs[c][k], inputs[c][k + 1]), ofExecutions);
        // Lane 0 enters the running extreme before lane 1, so output k never sees execution k + 1.
        // For "max" with a running value of 3, channels giving 4 and 1 at k and 2 and 2 at k + 1:
        // lane 0 is 4, so output k is 4; lane 1 is 2, so output k + 1 stays 4.
        extreme = beyond(ofExecutions[0], extreme);
        output[k] = extreme;
        extreme = beyond(ofExecutions[1], extreme);
        output[k + 1] = extreme;
    }
    // With an odd count of executions, the last one is taken alone.
    for (; k < executions; ++k)
    {
        extreme = extremeOf(extreme, [&](std::int32_t c) { return inputs[c][k]; }, inputCount);
        output[k] = extreme;
    }
    return extreme;
}

void MinMaxBlockBase::ExecuteFrames(const double* const* inputs, double* output, std::int32_t executions) noexcept
{
    const std::int32_t inputCount = GetNumInputs();
    if (mode_ == kModeSample)
    {
        for (std::int32_t k = 0; k < executions; ++k)
        {
            // A fresh start for each execution, as in Execute; channelExtremes_ is empty here, so
            // only runningExtreme_ is reset.
            ResetExtremes();
            runningExtreme_ = extremeOf(runningExtreme_, [&](std::int32_t c) { return inputs[c][k]; }, inputCount);
            output[k] = runningExtreme_;
        }
    }
    else if (function_ == kFunctionMin)
    {
        runningExtreme_ = runGlobal(inputs, output, executions, std::numeric_limits<double>::infinity(),
                                    [](auto value, auto extreme) { return value < extreme ? value : extreme; });
    }
    else
    {
        runningExtreme_ = runGlobal(inputs, output, executions, -std::numeric_limits<double>::infinity(),
                                    [](auto value, auto extreme) { return value > extreme ? value : extreme; });
    }
    // Leaves the block's output holding the extreme after the last execution, as the final Execute
    // call would.
    WriteOutput(0, runningExtreme_);
}
