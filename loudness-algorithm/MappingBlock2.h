#pragma once

#include "MappingBlockBase.h"

// MappingBlock2: mixes its inputs, applies a transfer function per output and
// offsets and scales the result (MappingBlockBase.h). In the loudness graph it
// squares the K-weighted channels. A class of its own beside MappingBlock,
// which behaves identically.
class SRC80BBDC3 final : public MappingBlockBase
{
public:
    // 1 to 16384 inputs and 1 to 16384 outputs.
    explicit SRC80BBDC3(const BlockConstructionRecord& record);
};

using MappingBlock2 = SRC80BBDC3;
