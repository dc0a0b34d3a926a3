/*
 * Constructs MappingBlock, registering its base parameters once the base is built.
 */
#include "MappingBlock.h"

SR5F198C63::SR5F198C63(const BlockConstructionRecord& record) : MappingBlockBase(record)
{
    registerParameters(this);
}
