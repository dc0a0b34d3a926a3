#pragma once

#include "DataParmFunctorBase.h"
#include "SRDataObject.h"

#include <memory>
#include <string>

// Where a parameter publishes the element storage of its current value: a
// member of the block of type double*, std::string* or SRComplex*. After each
// change the member holds the elements of the new value when the value's type
// matches the member's, and null otherwise, so a block never reads one
// element type through a pointer of another and never keeps pointing into a
// value that has been freed. The empty binding publishes nothing.
class DataParmElementBinding
{
public:
    DataParmElementBinding() = default;
    DataParmElementBinding(std::nullptr_t) {}
    DataParmElementBinding(double** member) : doubles_(member) {}
    DataParmElementBinding(std::string** member) : strings_(member) {}
    DataParmElementBinding(SRComplex** member) : complexes_(member) {}

    bool IsEmpty() const { return doubles_ == nullptr && strings_ == nullptr && complexes_ == nullptr; }
    // Points the member at value's elements, or clears it (value null or of another type).
    void Follow(SRDataObject* value) const;
    void Clear() const;

private:
    double** doubles_ = nullptr;
    std::string** strings_ = nullptr;
    SRComplex** complexes_ = nullptr;
};

// One registered data parameter: its name, current value, the value that was
// settled before the change now waiting for its callback, the block members
// bound to the value, and the callback.
//
// The registry drives every change; blocks read the value through their
// bindings (one pointer read) or through the registry.
class DataParm
{
public:
    // valueBinding: a member of the block that always points at the current
    // value object (null while there is none). elementBinding: see above.
    // Both members are cleared here. The record owns the callback.
    explicit DataParm(std::string name, const SRDataObject** valueBinding = nullptr,
                      DataParmElementBinding elementBinding = {},
                      std::unique_ptr<DataParmFunctorBase> callback = nullptr);
    DataParm(const DataParm&) = delete;
    DataParm& operator=(const DataParm&) = delete;

    const std::string& GetName() const { return name_; }
    // The current value, or null before the first set.
    const SRDataObject* GetValue() const { return value_.get(); }
    // While a change waits: the value whose callback last completed (null when
    // there was none). Null when nothing waits.
    const SRDataObject* GetPreviousValue() const { return previousValue_.get(); }
    const DataParmFunctorBase* GetCallback() const { return callback_.get(); }
    // True while the parameter waits for its callback to run.
    bool IsPending() const { return pending_; }

    // Makes value current. The first change after a settled state keeps the
    // settled value (possibly none) as the previous value; a further change
    // before the callback ran hands the old current value back to the caller
    // to free (it may still be in use by a running callback).
    std::unique_ptr<SRDataObject> ReplaceValue(std::unique_ptr<SRDataObject> value);
    // The change took effect: the previous value is freed.
    void Settle();
    // The change was refused: the previous value (possibly none) becomes
    // current again and the refused value is handed back to be freed. With no
    // change outstanding the current value is the one held before and stays.
    std::unique_ptr<SRDataObject> RestorePrevious();
    void SetPending(bool pending) { pending_ = pending; }

private:
    void UpdateBindings();

    std::string name_;
    std::unique_ptr<SRDataObject> value_;
    std::unique_ptr<SRDataObject> previousValue_;
    const SRDataObject** valueBinding_;
    DataParmElementBinding elementBinding_;
    std::unique_ptr<DataParmFunctorBase> callback_;
    bool pending_ = false;
    bool changeOutstanding_ = false; // previousValue_ holds the settled value of a waiting change
};
