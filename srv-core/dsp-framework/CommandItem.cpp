#include "CommandItem.h"

#include "SRDataObject.h"

#include <utility>

ParameterUpdateRecord::ParameterUpdateRecord(std::string block, std::string parameter,
                                             std::unique_ptr<SRDataObject> newValue)
    : blockName(std::move(block)), parameterName(std::move(parameter)), value(std::move(newValue))
{
}

ParameterUpdateRecord::~ParameterUpdateRecord() = default;
