#pragma once

#include "MappingBlockBase.h"

// MappingBlock: mixes its inputs, applies a transfer function per output and
// offsets and scales the result (MappingBlockBase.h). In the loudness graph it
// turns the mean energies of the momentary and short-term windows into loudness.
// A class of its own beside MappingBlock2, which behaves identically.
class SR5F198C63 final : public MappingBlockBase
{
public:
    // 1 to 16384 inputs and 1 to 16384 outputs.
    explicit SR5F198C63(const BlockConstructionRecord& record);
};

using MappingBlock = SR5F198C63;
