/*
 * Constructs the block and registers its conversion parameters through registerParameters.
 */
#include "DecibelBlock.h"

SRD6EFF726::SRD6EFF726(const BlockConstructionRecord& record) : DecibelBlockBase(record)
{
    registerParameters(this);
}
