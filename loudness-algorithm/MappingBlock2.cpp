/*
 * Constructs MappingBlock2, registering its base parameters once the base is built.
 */
#include "MappingBlock2.h"

SRC80BBDC3::SRC80BBDC3(const BlockConstructionRecord& record) : MappingBlockBase(record)
{
    registerParameters(this);
}
