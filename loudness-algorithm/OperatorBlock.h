#pragma once

#include "AlgoBase.h"

#include <cstdint>

// OperatorBlock: combines all inputs x1 ... xn of an execution into one value.
//
//   "Numerical"  output 0 = x1 * x2 * ... * xn;        output 1 = -output 0
//   "Logical"    output 0 = 1.0 when every input is at least 1.0, else 0.0
//                (NaN counts as false);                 output 1 = 1.0 - output 0
//   "Bitwise"    each input truncated towards zero to a 64-bit integer; output 0
//                = the AND of their low 32 bits as an unsigned number; output 1
//                = its 32-bit complement. NaN, infinite inputs and inputs outside
//                the 64-bit range have no integer value: they count as 0 (no bit set).
// Output 1 exists only on blocks with two outputs.
//
// Data parameter "37F8E895": the operator text, compared exactly (case counts);
// "Numerical" after construction. Another text is refused with "05BC76D7". The
// type may change while running; it takes effect at the next execution.
//
// Threads: the callback on the configuring thread, Execute on the processing
// thread. Execute allocates nothing.
class SRF9753FAB : public AlgoBase
{
public:
    // 1 to 1024 inputs, 1 or 2 outputs.
    explicit SRF9753FAB(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override { return nullptr; }

    void Execute() noexcept;

    // 0 "Numerical", 1 "Logical", 2 "Bitwise".
    std::int32_t GetOperatorType() const { return operatorType_; }

private:
    void onTypeChanged(const DataParm& parm, const SRDataObject& value);

    std::int32_t operatorType_ = 0;
};

using OperatorBlock = SRF9753FAB;
