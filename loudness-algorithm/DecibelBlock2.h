#pragma once

#include "DecibelBlockBase.h"

// DecibelBlock2: converts every channel between linear values and levels
// (DecibelBlockBase.h). In the loudness graph it turns the mean energy of
// the long window and the largest short-window energy into loudness.
// A class of its own beside DecibelBlock, which behaves identically.
class SRDDC76E8B final : public DecibelBlockBase
{
public:
    // 1 to 1024 inputs and as many outputs; unequal counts fail with "E4C40828".
    explicit SRDDC76E8B(const BlockConstructionRecord& record);
};

using DecibelBlock2 = SRDDC76E8B;
