#pragma once

#include <memory>

class DataParm;
class SRDataObject;

// A data-parameter change callback: a member function of a block, called with
// the parameter record and its new value once the change may take effect.
//
// Two callbacks are the same callback when they call the same member function
// on the same object, whichever instance carries them; the registry finds its
// callback tables' keys with operator==.
//
// A callback refuses a value by throwing an error text (const char*); the
// registry then restores the previous value.
class DataParmFunctorBase
{
public:
    DataParmFunctorBase() = default;
    DataParmFunctorBase(const DataParmFunctorBase&) = default;
    DataParmFunctorBase& operator=(const DataParmFunctorBase&) = default;
    virtual ~DataParmFunctorBase() = default;

    virtual void operator()(const DataParm& parm, const SRDataObject& value) const = 0;
    virtual bool operator==(const DataParmFunctorBase& other) const = 0;
    virtual bool operator!=(const DataParmFunctorBase& other) const = 0;
    // A new callback with the same object and member function.
    virtual std::unique_ptr<DataParmFunctorBase> Clone() const = 0;
};
