#pragma once

#include "HistogramBlockBase.h"

// HistogramBlock2: a second block type with the behaviour of HistogramBlock
// (HistogramBlockBase.h). In the loudness graph it turns the momentary
// loudness into the integrated loudness.
class SR8ABD8CE8 final : public HistogramBlockBase
{
public:
    explicit SR8ABD8CE8(const BlockConstructionRecord& record) : HistogramBlockBase(record) {}
};

using HistogramBlock2 = SR8ABD8CE8;
