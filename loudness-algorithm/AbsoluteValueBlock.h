#pragma once

#include "AlgoBase.h"

#include <cstdint>

// AbsoluteValueBlock: passes every channel on as its magnitude (the sign bit
// cleared, so -0.0 becomes 0.0; NaN stays NaN). No parameters of its own,
// always ready, no state. Construction with unequal input and output counts
// fails with "E4C40828".
//
// Threads: Execute on the processing thread; it allocates nothing.
class SRD24602C6 : public AlgoBase
{
public:
    // 0 to 1024 inputs and as many outputs.
    explicit SRD24602C6(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override { return nullptr; }

    void Execute() noexcept;
    // The same as executions calls of Execute, to the bit, with channel c's
    // input of execution k at inputs[c][k] instead of the connected output:
    // the output of execution k goes to outputs[c][k], and afterwards the
    // block's outputs hold the last ones. executions >= 1.
    void ExecuteFrames(const double* const* inputs, double* const* outputs, std::int32_t executions) noexcept;
};

using AbsoluteValueBlock = SRD24602C6;
