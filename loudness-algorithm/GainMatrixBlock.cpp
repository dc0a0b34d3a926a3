#include "GainMatrixBlock.h"

#include "DataParmFunctor.h"

#include <algorithm>

namespace
{
constexpr const char* kClassId = "94CD9D21";
constexpr const char* kWeightsParm = "FF9F44F9";
constexpr const char* kGliderName = "GainMatrixGlider";

constexpr const char* kFlatListForMatrix = "59A31F51";
constexpr const char* kBadListLength = "1500EA26";
constexpr const char* kBadMatrixShape = "C38F3F85";
constexpr const char* kBadWeights = "582A0023";

constexpr std::int32_t kMaxChannels = 256;
} // namespace

SR3CAE437B::SR3CAE437B(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxChannels, 1, kMaxChannels, false, kClassId, record), inputCount_(record.numInputs),
      outputCount_(record.numOutputs)
{
    GetDataParmRegistry().RegisterDataParm(
        kWeightsParm, std::make_unique<DataParm>(kWeightsParm, nullptr, DataParmElementBinding(),
                                                 MakeDataParmFunctor(this, &SR3CAE437B::onWeightsChanged)));
    EnsureSampleRateParm();

    const std::size_t count = static_cast<std::size_t>(inputCount_) * outputCount_;
    gliders_ = std::make_unique<Glider[]>(count);
    for (std::size_t k = 0; k < count; ++k)
        gliders_[k].SetTarget(0.0, GliderTargetJump);
    // One registered glider carries the setting of the whole matrix.
    RegisterGlider(kGliderName, &gliders_[0]);
    for (std::size_t k = 1; k < count; ++k)
        gliders_[k].SetGroupMaster(&gliders_[0]);
}

void SR3CAE437B::Execute() noexcept
{
    const Glider* weights = gliders_.get();
    for (std::int32_t o = 0; o < outputCount_; ++o)
    {
        const Glider* row = weights + static_cast<std::size_t>(o) * inputCount_;
        double sum = 0.0;
        for (std::int32_t i = 0; i < inputCount_; ++i)
            sum += ReadInput(i) * row[i].GetValue();
        WriteOutput(o, sum);
    }
}

void SR3CAE437B::onWeightsChanged(const DataParm&, const SRDataObject& value)
{
    const SRDataObject::Dimensions& dims = value.GetDimensions();
    const std::int64_t inputs = inputCount_;
    const std::int64_t outputs = outputCount_;
    // Every check comes before the first glider moves, so a refused value changes no weight.
    if (dims.size() == 1)
    {
        if (inputs != 1 && outputs != 1)
            throw kFlatListForMatrix;
        if (dims[0] != inputs * outputs)
            throw kBadListLength;
    }
    else if (dims.size() == 2)
    {
        if (dims[0] != outputs || dims[1] != inputs)
            throw kBadMatrixShape;
    }
    else
    {
        throw kBadWeights;
    }
    if (value.GetType() != SRDataTypeDouble)
        throw kBadWeights;

    // Column-major element (o, i) sits at o + i * O; a one-dimensional list
    // (one input or one output) has k = o * I + i at position k either way.
    // SetTarget glides where the algorithm's glider registry glides, and sets
    // the weight at once otherwise.
    const double* elements = value.Doubles();
    for (std::int64_t o = 0; o < outputs; ++o)
    {
        for (std::int64_t i = 0; i < inputs; ++i)
        {
            const std::int64_t position = dims.size() == 1 ? o * inputs + i : o + i * outputs;
            gliders_[static_cast<std::size_t>(o * inputs + i)].SetTarget(elements[position], GliderTargetGlide);
        }
    }
}

void SR3CAE437B::ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept
{
    ExecuteFrames(inputs, outputs, executions, 0);
}

void SR3CAE437B::ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions,
                               SilentChannels silentInputs) noexcept
{
    for (std::int32_t o = 0; o < outputCount_; ++o)
    {
        const Glider* row = gliders_.get() + static_cast<std::size_t>(o) * inputCount_;
        // The inputs that add something, in ascending order.
        std::int32_t terms[kMaxChannels];
        std::int32_t termCount = 0;
        for (std::int32_t i = 0; i < inputCount_; ++i)
        {
            if (!(isSilent(silentInputs, i) && 0.0 * row[i].GetValue() == 0.0))
                terms[termCount++] = i;
        }
        double* y = outputs[o];
        // Each execution's sum adds its terms in ascending input order from
        // 0.0, as Execute does: a tile of executions at a time, its sums
        // in registers while every input passes.
        constexpr std::int32_t kTile = 8;
        std::int32_t k = 0;
        for (; k + kTile <= executions; k += kTile)
        {
            double sums[kTile] = {};
            for (std::int32_t t = 0; t < termCount; ++t)
            {
                const std::int32_t i = terms[t];
                const double weight = row[i].GetValue();
                const double* x = inputs[i] + k;
                for (std::int32_t j = 0; j < kTile; ++j)
                    sums[j] += x[j] * weight;
            }
            std::copy_n(sums, kTile, y + k);
        }
        for (; k < executions; ++k)
        {
            double sum = 0.0;
            for (std::int32_t t = 0; t < termCount; ++t)
                sum += inputs[terms[t]][k] * row[terms[t]].GetValue();
            y[k] = sum;
        }
        WriteOutput(o, y[executions - 1]);
    }
}
