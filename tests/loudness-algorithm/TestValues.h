#pragma once

// Values for block parameters, built the way a mode or a host would send them.

#include "SRDataObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A one-dimensional list of texts.
inline std::unique_ptr<SRDataObject> textList(const std::vector<std::string>& texts)
{
    auto list = std::make_unique<SRDataObject>(static_cast<std::uint64_t>(texts.size()), SRDataTypeString);
    for (std::size_t i = 0; i < texts.size(); ++i)
        list->Strings()[i] = texts[i];
    return list;
}

// An array of numbers with the given dimensions, elements in storage order
// (first index fastest); missing elements stay 0.
inline std::unique_ptr<SRDataObject> numberArray(const SRDataObject::Dimensions& dimensions,
                                                 const std::vector<double>& elements)
{
    auto array = std::make_unique<SRDataObject>(dimensions, SRDataTypeDouble);
    for (std::size_t i = 0; i < elements.size() && i < array->GetElementCount(); ++i)
        array->Doubles()[i] = elements[i];
    return array;
}
