#pragma once

#include "MinMaxBlockBase.h"

// MinMaxBlock: the running minimum or maximum (MinMaxBlockBase.h). In the
// loudness graph it holds the maximum of the short window's mean square.
class SR28A09C65 final : public MinMaxBlockBase
{
public:
    explicit SR28A09C65(const BlockConstructionRecord& record) : MinMaxBlockBase(record) {}
};

using MinMaxBlock = SR28A09C65;
