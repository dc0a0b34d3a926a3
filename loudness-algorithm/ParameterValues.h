#pragma once

#include "SRDataObject.h"

#include <string>

// The first element of a parameter value of the expected type, or null when
// the value is absent, empty or of another type. Block callbacks use them to
// refuse a value before reading it.

inline const std::string* firstText(const SRDataObject* value)
{
    return value != nullptr && value->GetType() == SRDataTypeString && !value->IsEmpty() ? &value->Strings()[0]
                                                                                          : nullptr;
}

inline const double* firstNumber(const SRDataObject* value)
{
    return value != nullptr && value->GetType() == SRDataTypeDouble && !value->IsEmpty() ? &value->Doubles()[0]
                                                                                          : nullptr;
}
