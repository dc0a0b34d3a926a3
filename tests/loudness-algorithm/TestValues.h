#pragma once

// Values for block parameters, built the way a mode or a host would send
// them, and the named case of a table of parameter settings.

#include "SRDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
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

// Makes a one-element number value each time it is called.
inline std::function<std::unique_ptr<SRDataObject>()> numberValue(double value)
{
    return [value] { return std::make_unique<SRDataObject>(value); };
}

// One row of a table of settings: a value for a parameter and the text the
// block throws for it ("" when it is accepted).
struct ParameterCase
{
    std::string name;
    std::string parameter;
    std::function<std::unique_ptr<SRDataObject>()> value;
    std::string expectedError;
};

inline void PrintTo(const ParameterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Names each instance of a parameterised test after its case's name.
inline std::string caseName(const ::testing::TestParamInfo<ParameterCase>& info)
{
    return info.param.name;
}
