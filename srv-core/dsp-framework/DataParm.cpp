#include "DataParm.h"

#include <utility>

void DataParmElementBinding::Follow(SRDataObject* value) const
{
    const int type = (value != nullptr) ? value->GetType() : 0;
    if (doubles_ != nullptr)
    {
        *doubles_ = (type == SRDataTypeDouble) ? value->Doubles() : nullptr;
    }
    if (strings_ != nullptr)
    {
        *strings_ = (type == SRDataTypeString) ? value->Strings() : nullptr;
    }
    if (complexes_ != nullptr)
    {
        *complexes_ = (type == SRDataTypeComplex) ? value->Complexes() : nullptr;
    }
}

void DataParmElementBinding::Clear() const
{
    Follow(nullptr);
}

DataParm::DataParm(std::string name, const SRDataObject** valueBinding,
                   DataParmElementBinding elementBinding,
                   std::unique_ptr<DataParmFunctorBase> callback)
    : name_(std::move(name)), valueBinding_(valueBinding), elementBinding_(elementBinding),
      callback_(std::move(callback))
{
    if (valueBinding_ != nullptr)
    {
        *valueBinding_ = nullptr;
    }
    elementBinding_.Clear();
}

std::unique_ptr<SRDataObject> DataParm::ReplaceValue(std::unique_ptr<SRDataObject> value)
{
    std::unique_ptr<SRDataObject> released;
    if (!changeOutstanding_)
    {
        previousValue_ = std::move(value_);
        changeOutstanding_ = true;
    }
    else
    {
        released = std::move(value_);
    }
    value_ = std::move(value);
    UpdateBindings();
    return released;
}

void DataParm::Settle()
{
    previousValue_.reset();
    changeOutstanding_ = false;
}

std::unique_ptr<SRDataObject> DataParm::RestorePrevious()
{
    // A callback run again for a settled value (a prerequisite changed, or a
    // parameter of the same callback did) refused the value held before the
    // change: that value stays.
    if (!changeOutstanding_)
        return nullptr;
    std::unique_ptr<SRDataObject> refused = std::move(value_);
    value_ = std::move(previousValue_);
    changeOutstanding_ = false;
    UpdateBindings();
    return refused;
}

void DataParm::UpdateBindings()
{
    if (valueBinding_ != nullptr)
    {
        *valueBinding_ = value_.get();
    }
    elementBinding_.Follow(value_.get());
}
