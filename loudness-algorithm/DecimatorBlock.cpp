#include "DecimatorBlock.h"

#include "BlockVectorPath.h"
#include "DataParmFunctor.h"
#include "DoublePair.h"
#include "PositiveZero.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if LOUDNESS_BLOCKS_AVX2_PATH
#include <immintrin.h>
#endif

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
constexpr std::int32_t kTypeNormal = 0;
constexpr std::int32_t kTypeMax = 1;
// Start value of the "Max" comparison: every product of this system's signals exceeds it.
constexpr double kMaxCombinationFloor = -1e10;
// Pairs of outputs that ExecuteFrames forms side by side, so that their sums
// overlap: four pairs keep the adder busy through each addition's latency
// (each pair's two inputs are loaded one by one, since formed outputs lie two
// executions apart); a run's remainder goes in two pairs, then one by one.
constexpr std::int32_t kWideOutputPairs = 4;
constexpr std::int32_t kNarrowOutputPairs = 2;
// At a rate of two, where each pair loads at once (sumsOfEveryOtherProducts):
// eight pairs, as many as keep the loads and the adder equally busy.
constexpr std::int32_t kEveryOtherOutputPairs = 8;
constexpr std::int32_t kEveryOtherOutputsAtOnce = 2 * kEveryOtherOutputPairs;
// The same on the AVX2 path, four outputs a register: eight registers, then
// four where fewer than 32 consecutive outputs remain.
constexpr std::int32_t kWideRegisters = 8;
constexpr std::int32_t kNarrowRegisters = 4;
constexpr std::int32_t kDoublesPerRegister = 4;

// The sums of products of n coefficients with the inputs j executions before
// newest[end] (newest[end - j]), each added in the order of j from 0.0, as
// Execute adds; 2 x kPairs of them side by side (ends[i], sums[i]), two per
// DoublePair, so that their additions overlap.
template <std::int32_t kPairs>
void sumsOfProducts(const double* coefficients, std::int32_t n, const double* newest, const std::int32_t* ends,
                    double* sums)
{
    DoublePair s[kPairs];
    for (std::int32_t p = 0; p < kPairs; ++p)
        s[p] = DoublePair{};
    for (std::int32_t j = 0; j < n; ++j)
    {
        const double coefficient = coefficients[j];
        for (std::int32_t p = 0; p < kPairs; ++p)
            s[p] += coefficient * makePair(newest[ends[2 * p] - j], newest[ends[2 * p + 1] - j]);
    }
    for (std::int32_t p = 0; p < kPairs; ++p)
    {
        sums[2 * p] = s[p][0];
        sums[2 * p + 1] = s[p][1];
    }
}

// The outputs toForm[i] ... of a run (y[toForm[i]], ending at execution
// formed[toForm[i]]) from i on, 2 x kPairs at a time while that many remain;
// returns the index of the first one left.
template <std::int32_t kPairs>
std::int32_t formSideBySide(const double* coefficients, std::int32_t n, const double* newest,
                            const std::int32_t* formed, const std::int32_t* toForm, std::int32_t i,
                            std::int32_t toFormCount, double* y)
{
    constexpr std::int32_t kAtOnce = 2 * kPairs;
    for (; i + kAtOnce <= toFormCount; i += kAtOnce)
    {
        std::int32_t ends[kAtOnce];
        double sums[kAtOnce];
        for (std::int32_t m = 0; m < kAtOnce; ++m)
            ends[m] = formed[toForm[i + m]];
        sumsOfProducts<kPairs>(coefficients, n, newest, ends, sums);
        for (std::int32_t m = 0; m < kAtOnce; ++m)
            y[toForm[i + m]] = sums[m];
    }
    return i;
}

// At a rate of two, the outputs of consecutive formed executions end two
// inputs apart, so the inputs that 2 x kPairs of them take at one tap are
// every other input of the line: held as two lines of alternate inputs
// (phases[0] the even, phases[1] the odd indices of the line), they lie side
// by side, and each pair loads at once. The sums are those sumsOfProducts
// forms, each added in the order of j from 0.0, to the bit; lineEnd is the
// line index of the first output's newest input.
template <std::int32_t kPairs>
void sumsOfEveryOtherProducts(const double* coefficients, std::int32_t n, const double* const* phases,
                              std::int32_t lineEnd, double* sums)
{
    DoublePair s[kPairs];
    for (std::int32_t p = 0; p < kPairs; ++p)
        s[p] = DoublePair{};
    for (std::int32_t j = 0; j < n; ++j)
    {
        const std::int32_t index = lineEnd - j;
        const double* x = phases[index & 1] + (index >> 1);
        const double coefficient = coefficients[j];
        for (std::int32_t p = 0; p < kPairs; ++p)
            s[p] += coefficient * makePair(x[2 * p], x[2 * p + 1]);
    }
    for (std::int32_t p = 0; p < kPairs; ++p)
    {
        sums[2 * p] = s[p][0];
        sums[2 * p + 1] = s[p][1];
    }
}

#if LOUDNESS_BLOCKS_AVX2_PATH
// sumsOfEveryOtherProducts on the AVX2 path: four sums a register, kRegisters
// registers, each lane added in the order of j from 0.0 as Execute adds, with
// a separate multiply and add (never fused). Eight registers keep both adders
// busy through each addition's latency.
template <std::int32_t kRegisters>
LOUDNESS_BLOCKS_AVX2_TARGET void sumsOfEveryOtherProductsAvx2(const double* coefficients, std::int32_t n,
                                                              const double* const* phases, std::int32_t lineEnd,
                                                              double* sums)
{
    __m256d s[kRegisters];
    for (std::int32_t r = 0; r < kRegisters; ++r)
        s[r] = _mm256_setzero_pd();
    for (std::int32_t j = 0; j < n; ++j)
    {
        const std::int32_t index = lineEnd - j;
        const double* x = phases[index & 1] + (index >> 1);
        const __m256d coefficient = _mm256_set1_pd(coefficients[j]);
        for (std::int32_t r = 0; r < kRegisters; ++r)
            s[r] = _mm256_add_pd(s[r], _mm256_mul_pd(coefficient, _mm256_loadu_pd(x + kDoublesPerRegister * r)));
    }
    for (std::int32_t r = 0; r < kRegisters; ++r)
        _mm256_storeu_pd(sums + kDoublesPerRegister * r, s[r]);
}
#endif

// One of the kernels above: kAtOnce sums of every other product from the line's index lineEnd on.
using EveryOtherSums = void (*)(const double* coefficients, std::int32_t n, const double* const* phases,
                                std::int32_t lineEnd, double* sums);

// The outputs toForm[i] ... of a run at a rate of two, kAtOnce at a time with
// kSums while that many consecutive ones remain; returns the index in toForm
// of the first one left.
template <std::int32_t kAtOnce, EveryOtherSums kSums>
std::int32_t formEveryOther(const double* coefficients, std::int32_t n,
                            const double* const* phases, const std::int32_t* formed, const std::int32_t* toForm,
                            std::int32_t i, std::int32_t toFormCount, double* y)
{
    for (; i + kAtOnce <= toFormCount; i += kAtOnce)
    {
        // Only consecutive formed executions are two inputs apart.
        if (toForm[i + kAtOnce - 1] - toForm[i] != kAtOnce - 1)
            break;
        double s[kAtOnce];
        kSums(coefficients, n, phases, n - 1 + formed[toForm[i]], s);
        for (std::int32_t m = 0; m < kAtOnce; ++m)
            y[toForm[i + m]] = s[m];
    }
    return i;
}

// One sum as sumsOfProducts forms each.
double sumOfProducts(const double* coefficients, std::int32_t n, const double* end)
{
    double sum = 0.0;
    for (std::int32_t j = 0; j < n; ++j)
        sum += coefficients[j] * end[-j];
    return sum;
}

// to[i] = ring[(start - i) mod n] for i < count <= n, 0 <= start < n: the
// ring read backwards from start, in two stretches without a wrap test.
void readBackwards(const double* ring, std::int32_t n, std::int32_t start, double* to, std::int32_t count)
{
    const std::int32_t beforeWrap = std::min(count, start + 1);
    for (std::int32_t i = 0; i < beforeWrap; ++i)
        to[i] = ring[start - i];
    for (std::int32_t i = beforeWrap; i < count; ++i)
        to[i] = ring[start - i + n];
}

// ring[(start - i) mod n] = from[i] for i < count <= n, 0 <= start < n.
void writeBackwards(const double* from, std::int32_t count, double* ring, std::int32_t n, std::int32_t start)
{
    const std::int32_t beforeWrap = std::min(count, start + 1);
    for (std::int32_t i = 0; i < beforeWrap; ++i)
        ring[start - i] = from[i];
    for (std::int32_t i = beforeWrap; i < count; ++i)
        ring[start - i + n] = from[i];
}

// The outputs of a run's count executions: held until execution first, then
// y[f] from execution first + f x rate on, until the next one is formed. At
// a rate of two each formed output goes to two executions at once.
void holdOutputs(double held, const double* y, std::int32_t first, std::int32_t rate, std::int32_t count,
                 double* output)
{
    std::fill_n(output, first, held);
    std::int32_t k = first;
    std::int32_t f = 0;
    if (rate == 2)
    {
        for (; k + 1 < count; k += 2, ++f)
        {
            const DoublePair twice = makePair(y[f], y[f]);
            std::memcpy(output + k, &twice, sizeof twice);
        }
    }
    for (; k < count; k += rate, ++f)
        std::fill_n(output + k, std::min(rate, count - k), y[f]);
}

// ((a mod n) + n) mod n: a ring index for any a.
std::int32_t wrap(std::int32_t a, std::int32_t n)
{
    const std::int32_t r = a % n;
    return r < 0 ? r + n : r;
}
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
    const std::int32_t n = coefficientCount_;
    if (n == 0)
        return;
    const std::int32_t position = writePosition_;
    for (std::int32_t c = 0; c < channelCount_; ++c)
    {
        const double x = ReadInput(c);
        history_[static_cast<std::size_t>(c) * n + position] = x;
        std::int32_t& run = zeroRuns_[static_cast<std::size_t>(c)];
        run = isPositiveZero(x) ? std::min(run + 1, n) : 0;
    }
    if (phaseCounter_ == 0)
    {
        for (std::int32_t c = 0; c < channelCount_; ++c)
            WriteOutput(c, filterChannel(c));
    }
    if (++phaseCounter_ >= downsamplingRate_)
        phaseCounter_ = 0;
    writePosition_ = position > 0 ? position - 1 : n - 1;
}

void SR2E8897F0::ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept
{
    if (coefficientCount_ == 1 && downsamplingRate_ == 1)
    {
        passThroughFrames(inputs, outputs, executions);
        return;
    }
    for (std::int32_t offset = 0; offset < executions; offset += kLineExecutions)
        lineUpFrames(inputs, outputs, offset, std::min(kLineExecutions, executions - offset));
}

bool SR2E8897F0::PassesSilenceThrough() const
{
    return coefficientCount_ == 1 && downsamplingRate_ == 1 && combinationType_ == kTypeNormal &&
           std::isfinite(coefficients_[0]);
}

SilentChannels SR2E8897F0::ExecuteFrames(const double* const* inputs, double* const* outputs,
                                         std::int32_t executions, SilentChannels silentInputs) noexcept
{
    if (!PassesSilenceThrough())
    {
        ExecuteFrames(inputs, outputs, executions);
        return 0;
    }
    passThroughFrames(inputs, outputs, executions, silentInputs);
    return silentInputs;
}

void SR2E8897F0::passThroughFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                                   SilentChannels silentInputs) noexcept
{
    // Every execution outputs its own input times c0: as Execute forms it, the
    // sum 0.0 + c0 x (or the larger of the floor and c0 x), with the one-value
    // history, the write position and the phase counter staying at 0. A
    // channel of silentInputs (only with PassesSilenceThrough) leaves +0.0
    // everywhere without its buffers being touched.
    const double c0 = coefficients_[0];
    for (std::int32_t c = 0; c < channelCount_; ++c)
    {
        if (isSilent(silentInputs, c))
        {
            history_[static_cast<std::size_t>(c)] = 0.0;
            zeroRuns_[static_cast<std::size_t>(c)] = 1;
            WriteOutput(c, 0.0);
            continue;
        }
        const double* x = inputs[c];
        double* y = outputs[c];
        if (combinationType_ == kTypeNormal)
        {
            for (std::int32_t k = 0; k < executions; ++k)
                y[k] = 0.0 + c0 * x[k];
        }
        else
        {
            for (std::int32_t k = 0; k < executions; ++k)
                y[k] = std::max(kMaxCombinationFloor, c0 * x[k]);
        }
        const double last = x[executions - 1];
        history_[static_cast<std::size_t>(c)] = last;
        zeroRuns_[static_cast<std::size_t>(c)] = isPositiveZero(last) ? 1 : 0;
        WriteOutput(c, y[executions - 1]);
    }
}

std::int32_t SR2E8897F0::formEveryOtherSideBySide(std::int32_t n, const std::int32_t* formed,
                                                  const std::int32_t* toForm, std::int32_t toFormCount,
                                                  double* y) noexcept
{
    // The line of inputs as two lines of alternate ones.
    const std::int32_t lineLength = n - 1 + formed[toForm[toFormCount - 1]] + 1;
    const std::int32_t half = (lineLength + 1) / 2;
    double* even = phaseLines_.data();
    double* odd = even + half;
    const double* line = line_.data();
    const std::int32_t pairs = lineLength / 2;
    for (std::int32_t m = 0; m < pairs; ++m)
    {
        even[m] = line[2 * m];
        odd[m] = line[2 * m + 1];
    }
    if (lineLength % 2 != 0)
        even[pairs] = line[lineLength - 1];
    const double* phases[2] = {even, odd};
    const double* coefficients = coefficients_.data();
#if LOUDNESS_BLOCKS_AVX2_PATH
    if (blockVectorPath() == BlockVectorPath::Avx2)
    {
        const std::int32_t i =
            formEveryOther<kDoublesPerRegister * kWideRegisters, sumsOfEveryOtherProductsAvx2<kWideRegisters>>(
                coefficients, n, phases, formed, toForm, 0, toFormCount, y);
        return formEveryOther<kDoublesPerRegister * kNarrowRegisters, sumsOfEveryOtherProductsAvx2<kNarrowRegisters>>(
            coefficients, n, phases, formed, toForm, i, toFormCount, y);
    }
#endif
    return formEveryOther<kEveryOtherOutputsAtOnce, sumsOfEveryOtherProducts<kEveryOtherOutputPairs>>(
        coefficients, n, phases, formed, toForm, 0, toFormCount, y);
}

void SR2E8897F0::lineUpFrames(const double* const* inputs, double* const* outputs, std::int32_t offset,
                              std::int32_t count) noexcept
{
    const std::int32_t n = coefficientCount_;
    if (n == 0)
    {
        // Nothing is stored or formed: the outputs hold.
        for (std::int32_t c = 0; c < channelCount_; ++c)
            std::fill_n(outputs[c] + offset, count, ReadOutput(c));
        return;
    }
    // The executions that form an output: those at which the phase counter,
    // counting up from phaseCounter_ (below 0 after a large phase offset) and
    // back to 0 on reaching R, is 0; every R-th from the first. Counted out,
    // not walked execution by execution, whose test and wrap are a chain of
    // dependent steps.
    // (A block without a rate, not ready, forms on every execution, as Execute would.)
    const std::int32_t rate = std::max(downsamplingRate_, 1);
    std::int32_t formed[kLineExecutions];
    std::int32_t formedCount = 0;
    const std::int64_t firstFormed = phaseCounter_ <= 0 ? -static_cast<std::int64_t>(phaseCounter_)
                                                        : static_cast<std::int64_t>(rate) - phaseCounter_;
    for (std::int64_t k = firstFormed; k < count; k += rate)
        formed[formedCount++] = static_cast<std::int32_t>(k);
    phaseCounter_ = formedCount > 0 ? (count - formed[formedCount - 1]) % rate : phaseCounter_ + count;
    const auto beforeFirstFormed = static_cast<std::int32_t>(std::min<std::int64_t>(firstFormed, count));
    // 0.0 plus products of finite coefficients and +0.0 stays +0.0.
    const bool silentSumIsZero = combinationType_ == kTypeNormal && coefficientsFinite_;
    const double* coefficients = coefficients_.data();
    const std::int32_t position = writePosition_;
    double* line = line_.data();
    // The input j executions before execution k of this run is newest[k - j].
    const double* newest = line + (n - 1);
    for (std::int32_t c = 0; c < channelCount_; ++c)
    {
        double* row = history_.data() + static_cast<std::size_t>(c) * n;
        const double* x = inputs[c] + offset;

        // Outputs whose history is all +0.0 are +0.0; the others are formed.
        double y[kLineExecutions];
        std::int32_t toForm[kLineExecutions];
        std::int32_t toFormCount = 0;
        const std::int32_t runBefore = zeroRuns_[static_cast<std::size_t>(c)];
        std::int32_t run = runBefore;
        // (A silent channel is told by one look at its inputs.)
        if (runBefore == n && allPositiveZero(x, count))
        {
            // Silent before and throughout.
            for (std::int32_t f = 0; f < formedCount; ++f)
            {
                y[f] = 0.0;
                if (!silentSumIsZero)
                    toForm[toFormCount++] = f;
            }
        }
        else if (!containsPositiveZero(x, count))
        {
            // No +0.0 input: no output of this run has a silent history.
            run = 0;
            for (std::int32_t f = 0; f < formedCount; ++f)
                toForm[toFormCount++] = f;
        }
        else
        {
            for (std::int32_t k = 0, f = 0; k < count; ++k)
            {
                run = isPositiveZero(x[k]) ? std::min(run + 1, n) : 0;
                if (f < formedCount && formed[f] == k)
                {
                    y[f] = 0.0;
                    if (!(silentSumIsZero && run == n))
                        toForm[toFormCount++] = f;
                    ++f;
                }
            }
        }
        zeroRuns_[static_cast<std::size_t>(c)] = run;
        if (toFormCount > 0)
        {
            // Before the run, the input m executions back sits at (position + m) mod N.
            readBackwards(row, n, wrap(position + n - 1, n), line, n - 1);
            std::copy_n(x, count, line + (n - 1));
        }
        if (combinationType_ == kTypeNormal)
        {
            std::int32_t i = 0;
            if (downsamplingRate_ == 2 && toFormCount >= kEveryOtherOutputsAtOnce)
                i = formEveryOtherSideBySide(n, formed, toForm, toFormCount, y);
            i = formSideBySide<kWideOutputPairs>(coefficients, n, newest, formed, toForm, i, toFormCount, y);
            i = formSideBySide<kNarrowOutputPairs>(coefficients, n, newest, formed, toForm, i, toFormCount, y);
            for (; i < toFormCount; ++i)
                y[toForm[i]] = sumOfProducts(coefficients, n, newest + formed[toForm[i]]);
        }
        else
        {
            for (std::int32_t i = 0; i < toFormCount; ++i)
            {
                const double* end = newest + formed[toForm[i]];
                double largest = kMaxCombinationFloor;
                for (std::int32_t j = 0; j < n; ++j)
                    largest = std::max(largest, coefficients[j] * end[-j]);
                y[toForm[i]] = largest;
            }
        }

        // Each execution's output: the latest formed one, held in between.
        holdOutputs(ReadOutput(c), y, beforeFirstFormed, rate, count, outputs[c] + offset);
        if (formedCount > 0)
            WriteOutput(c, y[formedCount - 1]);
        // The ring as the executions leave it: execution k stored its input at
        // (position - k) mod N. A ring of +0.0 that takes only +0.0 stays as it is.
        if (runBefore == n && run == n)
            continue;
        const std::int32_t firstKept = std::max(0, count - n);
        writeBackwards(x + firstKept, count - firstKept, row, n, wrap(position - firstKept, n));
    }
    writePosition_ = wrap(position - count, n);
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
        std::vector<double> line(static_cast<std::size_t>(std::max(n - 1, 0)) + kLineExecutions, 0.0);
        std::vector<double> phaseLines(line.size() + 1, 0.0);
        coefficients_.swap(coefficients);
        history_.swap(history);
        line_.swap(line);
        phaseLines_.swap(phaseLines);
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
