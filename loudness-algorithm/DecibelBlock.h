#pragma once

#include "DecibelBlockBase.h"

// DecibelBlock: converts every channel between linear values and levels
// (DecibelBlockBase.h). In the loudness graph it turns the six peak
// magnitudes into true-peak levels.
// A class of its own beside DecibelBlock2, which behaves identically.
class SRD6EFF726 final : public DecibelBlockBase
{
public:
    // 1 to 1024 inputs and as many outputs; unequal counts fail with "E4C40828".
    explicit SRD6EFF726(const BlockConstructionRecord& record);
};

using DecibelBlock = SRD6EFF726;
