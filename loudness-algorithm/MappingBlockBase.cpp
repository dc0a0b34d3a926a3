/*
 * Implements the mapping block. Each output is a weighted mix of the inputs plus a pre-offset,
 * passed through a transfer function named by a kind text, then shifted by a post-offset and
 * scaled. Five parameters hold the kind list, the mix matrix and three per-output vectors. Their
 * change callbacks check type and shape, throw an error text on a mismatch, and set the kinds and
 * the diagonal flag that processing reads. registerParameters registers the parameters and then
 * sets the defaults: LINEAR, an identity mix, zero offsets and unit scale. Execute handles one
 * execution with any mix, while ExecuteFrames maps whole blocks per channel with the diagonal gain
 * and can skip silent channels.
 */
#include "MappingBlockBase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
// Identifier handed to AlgoBase together with the channel limits.
constexpr const char* kClassId = "66F9C9E7";

// Ids of the five parameters that registerParameters registers.
constexpr const char* kKindsParm = "1EE73345";
constexpr const char* kMatrixParm = "7D3D5A0D";
constexpr const char* kPreOffsetParm = "18DB4931";
constexpr const char* kScaleParm = "AE438A65";
constexpr const char* kPostOffsetParm = "6A4C7B34";

// Error texts the change callbacks throw, as plain const char* values rather than standard
// exception objects.
constexpr const char* kBadKindCount = "E18516B8";
constexpr const char* kUnknownKind = "8B2A00FB";
constexpr const char* kBadMatrix = "5BE0CCBE";
constexpr const char* kBadVector = "2A35FFC8";

// Upper bound on both the input count and the output count given to AlgoBase; the lower bound is
// 1.
constexpr std::int32_t kMaxChannels = 16384;

// Kind texts, indexed by MappingKind.
constexpr const char* kKindNames[] = {"LINEAR", "LOGSIG", "TANSIG",  "LOG",      "LOG2", "EXP",   "SQRT",
                                      "X^2",    "1/X",    "HARDLIM", "HARDLIMS", "ABS",  "FINITE"};

// The smallest normal double, 2^-1022: "LOG" takes no logarithm at or below it.
constexpr double kLogInputFloor = std::numeric_limits<double>::min();
// ln(2^-1022) = -1022 ln 2: the "LOG" value at and below the floor, and the
// "LOGSIG" lower clamp, where exp(-z) = 2^1022 still fits a double.
constexpr double kLogFloor = -708.3964185322641;
// -ln(2^-52): above it 1 + exp(-z) rounds to 1, so "LOGSIG" clamps there.
constexpr double kLogSigUpperClamp = 36.04365338911715;
// 1 / ln 2 as the mapping has always stored it: two units in the last place
// below the nearest double 1.4426950408889634. It makes "LOG2" of the floor
// -1021.9999999999997, and the loudness calibration depends on these exact values.
constexpr double kLog2PerLn = 1.442695040888963;

// One-dimensional list of count numbers, all equal to value.
std::unique_ptr<SRDataObject> constantList(std::int32_t count, double value)
{
    // Serves the three per-output vectors, so count is the output count, with every element set to
    // the same value, e.g. 0.0 for the offsets and 1.0 for the scale.
    auto list = std::make_unique<SRDataObject>(static_cast<std::uint64_t>(count), SRDataTypeDouble);
    std::fill(list->Doubles(), list->Doubles() + count, value);
    return list;
}

// The identity mix: for fewer than two inputs or outputs a list of
// max(inputs, outputs) numbers starting with 1, else the [outputs, inputs]
// matrix with ones where the output index equals the input index.
std::unique_ptr<SRDataObject> identityMatrix(std::int32_t inputs, std::int32_t outputs)
{
    // A block with one input or one output takes a list, a shape onMatrixChanged accepts. One
    // input and five outputs gives [1, 0, 0, 0, 0], routing input 0 only to output 0. Five inputs
    // and one output gives the same list, which passes only input 0 through.
    if (inputs < 2 || outputs < 2)
    {
        auto list = constantList(std::max(inputs, outputs), 0.0);
        list->Doubles()[0] = 1.0;
        return list;
    }
    // Equal counts of two or more also take this two-dimensional form, so their default mix is not
    // diagonal: onMatrixChanged sets diagonal_ only for a one-dimensional list.
    auto matrix = std::make_unique<SRDataObject>(SRDataObject::Dimensions{outputs, inputs}, SRDataTypeDouble);
    // Column-major, as Execute reads it: element (o, i) sits at o + i * outputs, so with 3 outputs
    // and 2 inputs the ones land at 0 and 4.
    for (std::int32_t d = 0; d < std::min(inputs, outputs); ++d)
        matrix->Doubles()[static_cast<std::size_t>(d) + static_cast<std::size_t>(d) * outputs] = 1.0;
    return matrix;
}
} // namespace

// Maps one mixed value z by a kind index in the order of kKindNames; LINEAR (0) and any index not
// handled below return z unchanged.
double applyMappingKind(std::int32_t kind, double z)
{
    // The clamps are written as std::min(z, limit) and std::max(z, limit),
    // which return z when it is NaN, so NaN passes where the table says it does.
    switch (kind)
    {
    case MappingKindLogSig:
        // Clamping z to [kLogFloor, kLogSigUpperClamp] keeps exp finite: z = 1000 is evaluated as
        // 36.04, giving 1 / (1 + 2^-52).
        return 1.0 / (1.0 + std::exp(-std::max(std::min(z, kLogSigUpperClamp), kLogFloor)));
    case MappingKindTanSig:
        return std::tanh(z);
    case MappingKindLog:
        // Zero, negative and subnormal inputs give kLogFloor instead of -inf or NaN, so a silent
        // channel still maps to a finite value.
        return z > kLogInputFloor ? std::log(z) : kLogFloor;
    case MappingKindLog2:
        // Built on the natural log times kLog2PerLn, so z = 1 gives 0 and any z at or below the
        // floor gives -1021.9999999999997.
        return (z > kLogInputFloor ? std::log(z) : kLogFloor) * kLog2PerLn;
    case MappingKindExp:
        return std::exp(z);
    case MappingKindSqrt:
        return std::sqrt(z);
    case MappingKindSquare:
        return z * z;
    case MappingKindInverse:
        return 1.0 / z;
    case MappingKindHardLim:
        return std::min(std::max(z, 0.0), 1.0);
    case MappingKindHardLimS:
        return std::min(std::max(z, -1.0), 1.0);
    case MappingKindAbs:
        return std::fabs(z);
    case MappingKindFinite:
        // NaN becomes 0 and the infinities become the largest finite doubles of their sign; finite
        // values pass unchanged.
        return std::isnan(z) ? 0.0
                             : std::clamp(z, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    default:
        return z;
    }
}

// work_ holds one pre-transfer value per output and is sized here, so Execute allocates nothing.
// Parameters are registered later, by the derived class calling registerParameters.
MappingBlockBase::MappingBlockBase(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record), inputCount_(record.numInputs),
      outputCount_(record.numOutputs), work_(static_cast<std::size_t>(record.numOutputs), 0.0)
{
}

// The three vector parameters share one callback, cloned for the pre-offset and the scale and
// moved into the post-offset last, so both clones must be made before the move.
void MappingBlockBase::registerParameters(std::unique_ptr<DataParmFunctorBase> kindsCallback,
                                          std::unique_ptr<DataParmFunctorBase> matrixCallback,
                                          std::unique_ptr<DataParmFunctorBase> vectorCallback)
{
    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kKindsParm, std::make_unique<DataParm>(kKindsParm, nullptr, DataParmElementBinding(),
                                                                  std::move(kindsCallback)));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kMatrixParm,
                           std::make_unique<DataParm>(kMatrixParm, nullptr, &matrixValues_, std::move(matrixCallback)));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kPreOffsetParm, std::make_unique<DataParm>(kPreOffsetParm, nullptr, &preOffsetValues_,
                                                                      vectorCallback->Clone()));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kScaleParm,
                           std::make_unique<DataParm>(kScaleParm, nullptr, &scaleValues_, vectorCallback->Clone()));
    EnsureSampleRateParm();
    parms.RegisterDataParm(kPostOffsetParm, std::make_unique<DataParm>(kPostOffsetParm, nullptr, &postOffsetValues_,
                                                                       std::move(vectorCallback)));
    EnsureSampleRateParm();

    // Defaults are set only once all five parameters exist. The kind list comes first, and the
    // matrix comes before the three vectors.
    SetDataParm(kKindsParm, "LINEAR");
    SetDataParm(kMatrixParm, identityMatrix(inputCount_, outputCount_));
    SetDataParm(kPreOffsetParm, constantList(outputCount_, 0.0));
    SetDataParm(kPostOffsetParm, constantList(outputCount_, 0.0));
    SetDataParm(kScaleParm, constantList(outputCount_, 1.0));
}

// Processing indexes kinds_[0] or kinds_[o], so the block stays not ready until a kind list has
// been accepted.
const char* MappingBlockBase::GetNotReadyReason()
{
    return kinds_.empty() ? "The mapping type must be set." : nullptr;
}

// One execution: mixes the current inputs into work_, then applies each output's kind, post-offset
// and scale.
void MappingBlockBase::Execute() noexcept
{
    const std::int32_t outputs = outputCount_;
    const std::int32_t inputs = inputCount_;
    double* z = work_.data();

    // Diagonal mix: output o sees only input o times its gain. onMatrixChanged sets diagonal_ only
    // when the input and output counts are equal, so the indices match.
    if (diagonal_)
    {
        for (std::int32_t o = 0; o < outputs; ++o)
            z[o] = ReadInput(o) * matrixValues_[o] + preOffsetValues_[o];
    }
    else if (outputs >= 2)
    {
        // Column-major [outputs, inputs]: the weight of input i in output o is at o + i * outputs.
        for (std::int32_t o = 0; o < outputs; ++o)
        {
            // The pre-offset starts the sum and the inputs are added in index order, which fixes
            // the rounding of the result.
            double sum = preOffsetValues_[o];
            for (std::int32_t i = 0; i < inputs; ++i)
                sum = ReadInput(i) * matrixValues_[o + static_cast<std::size_t>(i) * outputs] + sum;
            z[o] = sum;
        }
    }
    else
    {
        // One output: the matrix is a list with one weight per input.
        double sum = preOffsetValues_[0];
        for (std::int32_t i = 0; i < inputs; ++i)
            sum = ReadInput(i) * matrixValues_[i] + sum;
        z[0] = sum;
    }

    // A single kind applies to every output; otherwise kinds_ has one entry per output, as
    // onKindsChanged requires.
    const bool oneKind = kinds_.size() == 1;
    for (std::int32_t o = 0; o < outputs; ++o)
    {
        const std::int32_t kind = kinds_[oneKind ? 0 : static_cast<std::size_t>(o)];
        // With LOG2, post-offset -0.2315383882136492 and scale 3.010299956639812, a mean power of
        // 1 gives (0 - 0.2315) x 3.0103 = -0.697.
        WriteOutput(o, (applyMappingKind(kind, z[o]) + postOffsetValues_[o]) * scaleValues_[o]);
    }
}

// Accepts a one-dimensional string list of either 1 or outputCount_ kind names; an empty list
// fails the count check. The indices are built in a separate vector and swapped in only after
// every name has matched, so a rejected list leaves the previous kinds in force.
void MappingBlockBase::onKindsChanged(const DataParm&, const SRDataObject& value)
{
    const std::uint64_t count = value.GetElementCount();
    if (value.GetDimensions().size() != 1 || (count != 1 && count != static_cast<std::uint64_t>(outputCount_)))
        throw kBadKindCount;
    if (value.GetType() != SRDataTypeString)
        throw kUnknownKind;

    std::vector<std::int32_t> kinds;
    kinds.reserve(count);
    const std::string* texts = value.Strings();
    for (std::uint64_t k = 0; k < count; ++k)
    {
        const auto* name = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                        [&](const char* candidate) { return texts[k] == candidate; });
        if (name == std::end(kKindNames))
            throw kUnknownKind;
        kinds.push_back(static_cast<std::int32_t>(name - std::begin(kKindNames)));
    }
    kinds_.swap(kinds);
}

// Checks only the type and shape and chooses the mix form; the weights themselves are not read
// here.
void MappingBlockBase::onMatrixChanged(const DataParm&, const SRDataObject& value)
{
    const SRDataObject::Dimensions& dims = value.GetDimensions();
    const std::int32_t inputs = inputCount_;
    const std::int32_t outputs = outputCount_;
    if (value.GetType() != SRDataTypeDouble)
        throw kBadMatrix;
    // Equal counts with a list of that length mean per-channel gains. This test comes first, so
    // with one input and one output a one-number list is taken as diagonal.
    if (inputs == outputs && dims.size() == 1 && dims[0] == outputs)
    {
        diagonal_ = true;
        return;
    }
    // Otherwise a one-input block takes one weight per output, a one-output block takes one weight
    // per input, and any other block takes an [outputs, inputs] matrix; e.g. 2 inputs and 3
    // outputs need dimensions {3, 2}.
    bool fits;
    if (inputs == 1)
        fits = dims.size() == 1 && dims[0] == outputs;
    else if (outputs == 1)
        fits = dims.size() == 1 && dims[0] == inputs;
    else
        fits = dims.size() == 2 && dims[0] == outputs && dims[1] == inputs;
    if (!fits)
        throw kBadMatrix;
    diagonal_ = false;
}

// The pre-offset, scale and post-offset lists each need exactly one double per output.
void MappingBlockBase::onVectorChanged(const DataParm&, const SRDataObject& value)
{
    const SRDataObject::Dimensions& dims = value.GetDimensions();
    if (value.GetType() != SRDataTypeDouble || dims.size() != 1 || dims[0] != outputCount_)
        throw kBadVector;
}

// Block mapping per channel: output o is computed from input o with gain matrixValues_[o],
// whatever diagonal_ holds. It returns a bit set with bit o set for each output it skipped.
template <class Transfer>
inline SilentChannels MappingBlockBase::mapDiagonal(Transfer transfer, const double* const* inputs,
                                                    double* const* outputs, std::int32_t executions,
                                                    SilentChannels silentInputs) noexcept
{
    SilentChannels skipped = 0;
    for (std::int32_t o = 0; o < outputCount_; ++o)
    {
        const double gain = matrixValues_[o];
        const double preOffset = preOffsetValues_[o];
        const double postOffset = postOffsetValues_[o];
        const double scale = scaleValues_[o];
        const auto map = [&](double x) { return (transfer(x * gain + preOffset) + postOffset) * scale; };
        // Every execution of a silent channel maps +0.0 alike.
        if (isSilent(silentInputs, o) && isPositiveZero(map(0.0)))
        {
            // A silent input is skipped only when (transfer(preOffset) + postOffset) x scale is
            // +0.0. X^2 with zero offsets and unit scale qualifies; LOG2 as the loudness graph
            // sets it gives about -3077 and is computed. A skipped output's buffer is left
            // unwritten, and only its current value is set to 0.
            skipped |= SilentChannels{1} << o;
            WriteOutput(o, 0.0);
            continue;
        }
        const double* x = inputs[o];
        double* y = outputs[o];
        for (std::int32_t k = 0; k < executions; ++k)
            y[k] = map(x[k]);
        // The last mapped sample becomes the output's current value, the same value per-execution
        // processing would leave.
        WriteOutput(o, y[executions - 1]);
    }
    return skipped;
}

void MappingBlockBase::ExecuteFrames(const double* const* inputs, double* const* outputs,
                                     std::int32_t executions) noexcept
{
    // Without silence information every channel is computed, and the skipped set is discarded.
    ExecuteFrames(inputs, outputs, executions, 0);
}

SilentChannels MappingBlockBase::ExecuteFrames(const double* const* inputs, double* const* outputs,
                                               std::int32_t executions, SilentChannels silentInputs) noexcept
{
    // The kind is taken once from kinds_[0] for all channels. X^2 gets its own lambda so the inner
    // loop multiplies directly; every other kind goes through the applyMappingKind switch on each
    // sample.
    const std::int32_t kind = kinds_[0];
    if (kind == MappingKindSquare)
        return mapDiagonal([](double z) { return z * z; }, inputs, outputs, executions, silentInputs);
    return mapDiagonal([kind](double z) { return applyMappingKind(kind, z); }, inputs, outputs, executions,
                       silentInputs);
}
