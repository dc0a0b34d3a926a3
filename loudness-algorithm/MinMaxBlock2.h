#pragma once

#include "MinMaxBlockBase.h"

// MinMaxBlock2: a second block type with the behaviour of MinMaxBlock
// (MinMaxBlockBase.h). In the loudness graph it holds the largest true-peak
// level of the interpolated channels.
class SRACEA929F final : public MinMaxBlockBase
{
public:
    explicit SRACEA929F(const BlockConstructionRecord& record) : MinMaxBlockBase(record) {}
};

using MinMaxBlock2 = SRACEA929F;
