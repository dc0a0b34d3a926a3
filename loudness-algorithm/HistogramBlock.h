#pragma once

#include "HistogramBlockBase.h"

// HistogramBlock: the histogram of accepted loudness values with its power
// means and percentiles (HistogramBlockBase.h). In the loudness graph it
// turns the short-term loudness into the loudness-range percentiles.
class SR3201EB8D final : public HistogramBlockBase
{
public:
    explicit SR3201EB8D(const BlockConstructionRecord& record) : HistogramBlockBase(record) {}
};

using HistogramBlock = SR3201EB8D;
