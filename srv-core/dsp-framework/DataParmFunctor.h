#pragma once

#include "DataParmFunctorBase.h"

#include <memory>

// A callback bound to a member function of a block class T:
//     void T::OnSomething(const DataParm& parm, const SRDataObject& value);
// The object is not owned; the callback lives in the object's own registry.
template <class T>
class DataParmFunctor final : public DataParmFunctorBase
{
public:
    using Member = void (T::*)(const DataParm& parm, const SRDataObject& value);

    DataParmFunctor(T* object, Member member) : object_(object), member_(member) {}

    void operator()(const DataParm& parm, const SRDataObject& value) const override
    {
        (object_->*member_)(parm, value);
    }
    bool operator==(const DataParmFunctorBase& other) const override { return IsSame(other); }
    bool operator!=(const DataParmFunctorBase& other) const override { return !(*this == other); }
    std::unique_ptr<DataParmFunctorBase> Clone() const override
    {
        return std::make_unique<DataParmFunctor<T>>(object_, member_);
    }

    // True when other calls the same member function on the same object.
    bool IsSame(const DataParmFunctorBase& other) const
    {
        const auto* same = dynamic_cast<const DataParmFunctor<T>*>(&other);
        return same != nullptr && same->object_ == object_ && same->member_ == member_;
    }
    bool IsNotSame(const DataParmFunctorBase& other) const { return !IsSame(other); }

private:
    T* object_;
    Member member_;
};

// Shorthand for registering a parameter: MakeDataParmFunctor(this, &Block::OnGain).
template <class T>
std::unique_ptr<DataParmFunctorBase> MakeDataParmFunctor(
    T* object, typename DataParmFunctor<T>::Member member)
{
    return std::make_unique<DataParmFunctor<T>>(object, member);
}
