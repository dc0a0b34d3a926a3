/*
 * Constructs the block and registers its conversion parameters through registerParameters.
 */
#include "DecibelBlock2.h"

SRDDC76E8B::SRDDC76E8B(const BlockConstructionRecord& record) : DecibelBlockBase(record)
{
    registerParameters(this);
}
