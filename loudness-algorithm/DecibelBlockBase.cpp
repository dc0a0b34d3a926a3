#include "DecibelBlockBase.h"

#include "BlockVectorPath.h"
#include "DoublePair.h"
#include "ParameterValues.h"
#include "SingleLevel.h"
#include "SingleLevelAvx2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
// Added to every forward input so that 0 has a finite level (-15 * factor + offset).
constexpr double kForwardBias = 1e-15;

constexpr const char* kClassId = "6B65668E";
constexpr const char* kFactorParm = "FE8FBE7E";
constexpr const char* kDirectionParm = "6AD4907C";
constexpr const char* kOffsetParm = "5EA6CFE6";

constexpr const char* kUnequalChannelCounts = "E4C40828";
constexpr const char* kNoNumber = "3A9B00F5";

constexpr std::int32_t kMaxChannels = 1024;

// The levels of a float run are formed and accepted this many at a time.
constexpr std::size_t kSingleLevelGroup = 8;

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
    return inverse_ ? std::pow(10.0, (x - offset_) / factor_) : std::log10(x + kForwardBias) * factor_ + offset_;
}

void DecibelBlockBase::keepConversionsFor(bool singleOutputs) noexcept
{
    if (conversionsForSingleOutputs_ != singleOutputs)
    {
        forgetConversions();
        conversionsForSingleOutputs_ = singleOutputs;
    }
}

bool DecibelBlockBase::fillHeld(const double* x, double* y, std::int32_t executions,
                                std::size_t channel) const noexcept
{
    // A channel that holds its value for the whole run (a silent one above
    // all) is found by one comparison over the run, which vectorises,
    // rather than by a branch per execution; a moving one by its first value.
    const double converted = convertedInputs_[channel];
    if (x[0] != converted || !allEqualTo(x, executions, converted))
        return false;
    std::fill_n(y, executions, conversions_[channel]);
    return true;
}

template <class ConvertMoving>
inline void DecibelBlockBase::executeChannels(bool singleOutputs, const double* const* inputs,
                                              double* const* outputs, std::int32_t executions,
                                              ConvertMoving convertMoving) noexcept
{
    keepConversionsFor(singleOutputs);
    double* output = GetCurrentOutputFrame();
    for (std::int32_t c = 0; c < channelCount_; ++c)
    {
        const auto ch = static_cast<std::size_t>(c);
        if (!fillHeld(inputs[c], outputs[c], executions, ch))
            convertMoving(inputs[c], outputs[c], ch);
        output[c] = conversions_[ch];
    }
}

void DecibelBlockBase::ExecuteFrames(const double* const* inputs, double* const* outputs,
                                     std::int32_t executions) noexcept
{
    executeChannels(false, inputs, outputs, executions, [&](const double* x, double* y, std::size_t ch) {
        double converted = convertedInputs_[ch];
        double conversion = conversions_[ch];
        for (std::int32_t k = 0; k < executions; ++k)
        {
            if (x[k] != converted)
            {
                converted = x[k];
                conversion = convert(converted);
            }
            y[k] = conversion;
        }
        convertedInputs_[ch] = converted;
        conversions_[ch] = conversion;
    });
}

inline double DecibelBlockBase::singleLevel(double x, double t, double level, double bound) const noexcept
{
    return isPlainLogInput(t) && roundsToOneFloat(level, bound) ? level : convert(x);
}

void DecibelBlockBase::singleLevelGroup(const double* x, double* y, std::size_t count) const noexcept
{
    // The arithmetic of a group has no branch, so its four pairs overlap in
    // the processor, and one test decides whether every level of the group is
    // certain (all but a few groups in 10^4 on programme material); otherwise
    // each one is settled on its own. A value that holds gives the same level
    // again, so it needs no branch of its own.
    //
    // The group's inputs, read before any output is written (so outputs
    // may take the place of the inputs); a short last group repeats its
    // last input.
    std::array<double, kSingleLevelGroup> in;
    for (std::size_t i = 0; i < kSingleLevelGroup; ++i)
        in[i] = x[std::min(i, count - 1)];
    std::array<double, kSingleLevelGroup> t;
    std::array<double, kSingleLevelGroup> level;
    std::array<double, kSingleLevelGroup> bound;
    CertainFloats certain;
    for (std::size_t i = 0; i < kSingleLevelGroup; i += 2)
    {
        const DoublePair tPair = makePair(in[i], in[i + 1]) + kForwardBias;
        const DoublePair scaled = log10Pair(tPair) * factor_;
        const DoublePair levelPair = scaled + offset_;
        const DoublePair boundPair = (absolute(scaled) + absolute(levelPair)) * kSingleLevelErrorBound;
        certain.add(tPair, levelPair, boundPair);
        for (std::size_t lane = 0; lane < 2; ++lane)
        {
            t[i + lane] = tPair[lane];
            level[i + lane] = levelPair[lane];
            bound[i + lane] = boundPair[lane];
        }
    }
    const bool allCertain = certain.all();
    for (std::size_t i = 0; i < count; ++i)
        y[i] = allCertain ? level[i] : singleLevel(in[i], t[i], level[i], bound[i]);
}

void DecibelBlockBase::singleLevels(const double* x, double* y, std::int32_t executions) const noexcept
{
    // Eight executions at a time. On the AVX2 path the wide function runs
    // for as long as its groups are certain and hands a group that is not to
    // singleLevelGroup, which settles each of its levels.
#if LOUDNESS_BLOCKS_AVX2_PATH
    const bool wide = blockVectorPath() == BlockVectorPath::Avx2 && singleLevelsAvx2Runs();
#endif
    for (std::int32_t k = 0; k < executions;)
    {
#if LOUDNESS_BLOCKS_AVX2_PATH
        if (wide)
        {
            k += certainSingleLevelsAvx2(x + k, y + k, executions - k, kForwardBias, factor_, offset_);
            if (k == executions)
                break;
        }
#endif
        const auto count = std::min(kSingleLevelGroup, static_cast<std::size_t>(executions - k));
        singleLevelGroup(x + k, y + k, count);
        k += static_cast<std::int32_t>(count);
    }
}

void DecibelBlockBase::ExecuteFramesForSingleOutputs(const double* const* inputs, double* const* outputs,
                                                     std::int32_t executions) noexcept
{
    // An infinite or NaN setting makes the bound meaningless.
    if (inverse_ || !std::isfinite(factor_) || !std::isfinite(offset_))
    {
        ExecuteFrames(inputs, outputs, executions);
        return;
    }
    executeChannels(true, inputs, outputs, executions, [&](const double* x, double* y, std::size_t ch) {
        const double last = x[executions - 1];
        singleLevels(x, y, executions);
        convertedInputs_[ch] = last;
        conversions_[ch] = y[executions - 1];
    });
}
