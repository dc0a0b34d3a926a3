#pragma once

#include "AlgoBase.h"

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
};

using AbsoluteValueBlock = SRD24602C6;
