#include "WindowIntegratorBlock.h"

#include "DataParmFunctor.h"
#include "ParameterValues.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr const char* kClassId = "6FF8DBCD";
constexpr const char* kExponentParm = "F26B1A06";
constexpr const char* kWindowLengthParm = "41195FAF";
constexpr const char* kTimeResolutionParm = "A000DE47";
constexpr const char* kMaxWindowLengthParm = "01BE60D4";

constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kExponentWhileStarted = "F93CA991";
constexpr const char* kBadExponent = "3D7C112E";
constexpr const char* kWindowBelowOne = "79127607";
constexpr const char* kWindowBelowResolution = "6542E758";
constexpr const char* kResolutionBelowOne = "ED2D7AE8";
constexpr const char* kMaxWindowBelowZero = "AE67B3A9";

constexpr std::int32_t kExponentOther = 2;

// The count a number parameter stands for, refused with refusal when the
// value holds no number, lies below minimum (NaN too) or gives a count beyond 32 bits.
std::int32_t requireCount(const SRDataObject& value, double minimum, const char* refusal)
{
    const double* number = firstNumber(&value);
    if (number == nullptr || !(*number >= minimum))
        throw refusal;
    const std::optional<std::int32_t> count = roundedCount(*number);
    if (!count)
        throw refusal;
    return *count;
}

// Steps of resolution executions that make up a window of length executions, rounded.
std::int64_t stepsFor(std::int32_t length, std::int32_t resolution)
{
    return static_cast<std::int64_t>(std::floor(static_cast<double>(length) / resolution + 0.5));
}

// A NaN or an infinity would stay in the running sum for good (inf - inf is
// NaN when it leaves the window): it counts as silence instead.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// The run of a time resolution of 1, where every execution completes a step:
// the steps of completeStep, with the window sum, the one chain of dependent
// operations, passed and returned by value. Kept out of line: inlined into
// ExecuteFrames, the compiler keeps the sum in memory and clears it with a
// store, which adds a store's round trip to every execution's chain.
template <class Power>
[[gnu::noinline]] double addSteps(SampleHistory& history, std::int32_t stepsInWindow, double windowSum,
                                  const double* input, std::int32_t executions, Power power) noexcept
{
    for (std::int32_t k = 0; k < executions; ++k)
    {
        const double v = power(input[k]);
        double sum = windowSum + v;
        sum -= history.NewestBack(stepsInWindow); // the step that leaves the window
        windowSum = sum < 0.0 ? 0.0 : sum; // as in completeStep
        history.Push(v);
    }
    return windowSum;
}
} // namespace

SRCA597C20::SRCA597C20(const BlockConstructionRecord& record)
    : AlgoBase(1, 1, 1, 1, false, kClassId, record)
{
    if (record.numInputs != record.numOutputs)
        throw kUnequalChannelCounts;

    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kExponentParm,
                           std::make_unique<DataParm>(kExponentParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SRCA597C20::onExponentChanged)));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kWindowLengthParm,
                           std::make_unique<DataParm>(kWindowLengthParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SRCA597C20::onWindowLengthChanged)));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kTimeResolutionParm,
                           std::make_unique<DataParm>(kTimeResolutionParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SRCA597C20::onResolutionOrMaxChanged)));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kMaxWindowLengthParm,
                           std::make_unique<DataParm>(kMaxWindowLengthParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SRCA597C20::onResolutionOrMaxChanged)));
    EnsureSampleRateParm();
    // Modes set the time resolution before the window lengths.
    SetParmProperty(kTimeResolutionParm, "UpdateOrder", 1.0);

    SetDataParm(kExponentParm, 2.0);
    SetDataParm(kTimeResolutionParm, 1.0);
    SetDataParm(kMaxWindowLengthParm, 0.0);
}

const char* SRCA597C20::GetNotReadyReason()
{
    if (windowLength_ <= 0)
        return "The window-length has not been set.";
    if (timeResolution_ <= 0)
        return "The TimeResolution has not been set.";
    return nullptr;
}

void SRCA597C20::Start()
{
    emptyWindow();
}

void SRCA597C20::emptyWindow()
{
    sums_.stepCountdown = timeResolution_;
    sums_.stepAccumulator = 0.0;
    sums_.windowSum = 0.0;
    history_.Fill();
}

void SRCA597C20::Execute() noexcept
{
    if (stepsInWindow_ == 0)
        return; // no window yet: not ready, never started
    add(sums_, power(ReadInput(0)));
    WriteOutput(0, mean());
}

void SRCA597C20::Reconfigure(bool reset)
{
    if (windowLength_ <= 0)
        return;
    const std::int32_t window = windowLength_;
    const std::int32_t maxWindow = maxWindowLength_;
    const std::int32_t resolution = timeResolution_;
    // A window beyond the maximum cannot be formed from the history: it starts empty.
    if (window > maxWindow)
        reset = true;
    const std::int64_t historyLength = std::max<std::int64_t>(stepsFor(std::max(window, maxWindow), resolution), 1);
    const std::int64_t steps = stepsFor(window, resolution);

    history_.Resize(static_cast<std::int32_t>(historyLength), 0.0); // the only step that can fail
    historyLength_ = static_cast<std::int32_t>(historyLength);
    stepsInWindow_ = static_cast<std::int32_t>(steps);
    normalisation_ = 1.0 / static_cast<double>(steps * resolution);
    if (reset)
    {
        emptyWindow();
        return;
    }
    // The current step goes on; the window is summed afresh from the newest steps.
    double sum = 0.0;
    for (std::int32_t k = 1; k <= stepsInWindow_; ++k)
        sum += history_.NewestBack(k);
    sums_.windowSum = sum;
}

void SRCA597C20::onExponentChanged(const DataParm&, const SRDataObject& value)
{
    if (IsStarted())
        throw kExponentWhileStarted;
    const double* number = firstNumber(&value);
    if (number == nullptr || !(*number > 0.0))
        throw kBadExponent;
    const double p = *number;
    exponent_ = p;
    inverseExponent_ = 1.0 / p;
    exponentMode_ = p == 1.0 ? kExponentOne : p == 2.0 ? kExponentTwo : kExponentOther;
}

void SRCA597C20::onWindowLengthChanged(const DataParm&, const SRDataObject& value)
{
    const std::int32_t window = requireCount(value, 1.0, kWindowBelowOne);
    if (value.Doubles()[0] < timeResolution_)
        throw kWindowBelowResolution;
    const std::int32_t previous = windowLength_;
    windowLength_ = window;
    try
    {
        Reconfigure(false);
    }
    catch (...)
    {
        windowLength_ = previous;
        throw;
    }
}

void SRCA597C20::onResolutionOrMaxChanged(const DataParm& parm, const SRDataObject& value)
{
    std::int32_t* setting;
    std::int32_t newValue;
    bool reset;
    if (parm.GetName() == kTimeResolutionParm)
    {
        newValue = requireCount(value, 1.0, kResolutionBelowOne);
        // With no whole step in the window the mean would divide by zero.
        if (windowLength_ > 0 && stepsFor(windowLength_, newValue) == 0)
            throw kWindowBelowResolution;
        setting = &timeResolution_;
        reset = true;
    }
    else
    {
        newValue = requireCount(value, 0.0, kMaxWindowBelowZero);
        setting = &maxWindowLength_;
        reset = false;
    }
    const std::int32_t previous = *setting;
    *setting = newValue;
    try
    {
        Reconfigure(reset);
    }
    catch (...)
    {
        *setting = previous;
        throw;
    }
}

inline double SRCA597C20::power(double x) const noexcept
{
    switch (exponentMode_)
    {
    case kExponentOne:
        return finiteOrZero(std::fabs(x));
    case kExponentTwo:
        return finiteOrZero(x * x);
    default:
        return finiteOrZero(std::pow(std::fabs(x), exponent_));
    }
}

inline void SRCA597C20::add(RunningSums& sums, double v) noexcept
{
    if (timeResolution_ > 1)
    {
        sums.stepAccumulator += v;
        if (--sums.stepCountdown != 0)
            return;
        v = sums.stepAccumulator;
    }
    completeStep(sums, v);
}

inline void SRCA597C20::completeStep(RunningSums& sums, double v) noexcept
{
    double sum = sums.windowSum + v;
    sum -= history_.NewestBack(stepsInWindow_); // the step that leaves the window
    // Rounding can leave a tiny negative sum; the roots and logarithms after the block must not see it.
    sums.windowSum = sum < 0.0 ? 0.0 : sum;
    history_.Push(v);
    sums.stepAccumulator = 0.0;
    sums.stepCountdown = timeResolution_;
}

inline double SRCA597C20::mean() const noexcept
{
    const double mean = sums_.windowSum * normalisation_;
    switch (exponentMode_)
    {
    case kExponentOne:
        return mean;
    case kExponentTwo:
        return std::sqrt(mean);
    default:
        return std::pow(mean, inverseExponent_);
    }
}

template <class Power>
inline void SRCA597C20::addFrames(RunningSums& sums, const double* input, std::int32_t executions,
                                  Power power) noexcept
{
    if (timeResolution_ == 1)
    {
        sums.windowSum = addSteps(history_, stepsInWindow_, sums.windowSum, input, executions, power);
        return;
    }
    // The run goes step by step: within a step each execution only adds its
    // power to the step's sum (in the order of add), so that inner loop holds
    // nothing but those additions; the step's completion follows it.
    std::int32_t k = 0;
    while (k < executions)
    {
        const std::int32_t count = std::min(sums.stepCountdown, executions - k);
        const std::int32_t end = k + count;
        double accumulator = sums.stepAccumulator;
        for (; k < end; ++k)
            accumulator += power(input[k]);
        sums.stepCountdown -= count;
        if (sums.stepCountdown == 0)
            completeStep(sums, accumulator);
        else
            sums.stepAccumulator = accumulator;
    }
}

void SRCA597C20::ExecuteFrames(const double* input, std::int32_t executions) noexcept
{
    if (stepsInWindow_ == 0)
        return; // no window yet: not ready, never started
    // A local copy of the sums, so that the run keeps them in registers; the
    // exponent is chosen once per run rather than once per execution.
    RunningSums sums = sums_;
    switch (exponentMode_)
    {
    case kExponentOne:
        addFrames(sums, input, executions, [](double x) { return finiteOrZero(std::fabs(x)); });
        break;
    case kExponentTwo:
        addFrames(sums, input, executions, [](double x) { return finiteOrZero(x * x); });
        break;
    default:
        addFrames(sums, input, executions, [this](double x) { return power(x); });
        break;
    }
    sums_ = sums;
    WriteOutput(0, mean());
}
