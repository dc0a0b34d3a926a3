/*
 * Combines all inputs of one execution into a product, a logical AND or a bitwise AND, as the type
 * text chooses, and writes the result and, on two-output blocks, its complement.
 */
#include "OperatorBlock.h"

#include "DataParmFunctor.h"
#include "ParameterValues.h"

#include <cstdint>

namespace
{
constexpr const char* kClassId = "DE5312B6";
constexpr const char* kTypeParm = "37F8E895";
constexpr const char* kBadType = "05BC76D7";

constexpr std::int32_t kMaxInputs = 1024;
constexpr std::int32_t kTypeNumerical = 0;
constexpr std::int32_t kTypeLogical = 1;
constexpr std::int32_t kTypeBitwise = 2;

// The low 32 bits of x truncated towards zero. Only values inside the 64-bit
// range are converted (anything else would be undefined); they give no bits.
std::uint32_t lowBits(double x)
{
    constexpr double kInt64Limit = 9223372036854775808.0; // 2^63
    // Negated so that NaN, which fails both comparisons, also gives 0; the upper bound is
    // exclusive because 2^63 does not fit in an int64.
    if (!(x >= -kInt64Limit && x < kInt64Limit))
        return 0;
    // Example: -1.5 truncates to -1, whose low 32 bits are all set.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(x)));
}
} // namespace

SRF9753FAB::SRF9753FAB(const BlockConstructionRecord& record)
    : AlgoBase(1, kMaxInputs, 1, 2, false, kClassId, record)
{
    GetDataParmRegistry().RegisterDataParm(
        kTypeParm, std::make_unique<DataParm>(kTypeParm, nullptr, DataParmElementBinding(),
                                              MakeDataParmFunctor(this, &SRF9753FAB::onTypeChanged)));
    EnsureSampleRateParm();
    SetDataParm(kTypeParm, "Numerical");
}

void SRF9753FAB::Execute() noexcept
{
    const std::int32_t inputCount = GetNumInputs();
    double result;
    double complement;
    switch (operatorType_)
    {
    case kTypeLogical:
    {
        bool all = true;
        // Once one input fails, && stops reading the remaining inputs.
        for (std::int32_t c = 0; c < inputCount; ++c)
            all = all && ReadInput(c) >= 1.0; // NaN compares false
        result = all ? 1.0 : 0.0;
        complement = 1.0 - result;
        break;
    }
    case kTypeBitwise:
    {
        // Every bit starts set, so one input alone yields its own low bits.
        std::uint32_t bits = 0xFFFFFFFFu;
        for (std::int32_t c = 0; c < inputCount; ++c)
            bits &= lowBits(ReadInput(c));
        // Any 32-bit value converts to double exactly.
        result = bits;
        complement = static_cast<std::uint32_t>(~bits);
        break;
    }
    default:
        // The start of an empty product; a NaN input makes both outputs NaN.
        result = 1.0;
        for (std::int32_t c = 0; c < inputCount; ++c)
            result *= ReadInput(c);
        // Negating a +0.0 product puts -0.0 on output 1.
        complement = -result;
        break;
    }
    WriteOutput(0, result);
    if (GetNumOutputs() == 2)
        WriteOutput(1, complement);
}

void SRF9753FAB::onTypeChanged(const DataParm&, const SRDataObject& value)
{
    const std::string* text = firstText(&value);
    // A refused text throws before any assignment, so the type in force stays.
    if (text != nullptr && *text == "Numerical")
        operatorType_ = kTypeNumerical;
    else if (text != nullptr && *text == "Logical")
        operatorType_ = kTypeLogical;
    else if (text != nullptr && *text == "Bitwise")
        operatorType_ = kTypeBitwise;
    else
        throw kBadType;
}
