#include "DataParmRegistry.h"

#include "FormatErrorText.h"
#include "UpdatePhase.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr std::size_t kNoCallback = static_cast<std::size_t>(-1);

std::string propertyKey(const std::string& parmName, const std::string& propertyName)
{
    return parmName + "$" + propertyName;
}

// Clears the invoking flag on every way out of a callback, exceptions included;
// a flag left set would stop every later callback of the block.
class InvokingScope
{
public:
    explicit InvokingScope(bool& invoking) : invoking_(invoking) { invoking_ = true; }
    ~InvokingScope() { invoking_ = false; }
    InvokingScope(const InvokingScope&) = delete;
    InvokingScope& operator=(const InvokingScope&) = delete;

private:
    bool& invoking_;
};
} // namespace

DataParmRegistry::DataParmRegistry(void* context, std::int32_t* updatePhase)
    : context_(context), updatePhase_(updatePhase)
{
}

DataParmRegistry::~DataParmRegistry() = default;

void DataParmRegistry::RegisterDataParm(const std::string& name, std::unique_ptr<DataParm> parm)
{
    if (parms_.count(name) != 0)
    {
        throw FormatErrorText("A data-parameter of name '%s' has already been registered.", name.c_str());
    }
    DataParm* record = parm.get();
    parms_.emplace(name, std::move(parm));
    if (record->GetCallback() == nullptr)
    {
        return;
    }
    callbacks_[FindOrAddCallback(*record->GetCallback())].parms.insert(record);
}

void DataParmRegistry::LinkCallbacks(const DataParmFunctorBase& dependent,
                                     const DataParmFunctorBase& prerequisite)
{
    std::size_t dependentIndex = FindCallback(dependent);
    std::size_t prerequisiteIndex = FindCallback(prerequisite);
    // A cycle would make both callbacks wait for each other forever and would
    // send the readiness test and the marking of dependents round in circles.
    // A callback not yet known has no links, so only linking it to itself closes one.
    const bool bothKnown = dependentIndex != kNoCallback && prerequisiteIndex != kNoCallback;
    if (dependent == prerequisite || (bothKnown && DependsOn(prerequisiteIndex, dependentIndex)))
    {
        throw "Linking these callbacks would create a cyclic dependency.";
    }
    // A callback that no registered parameter is bound to yet gets its entry
    // now; parameters registered later with it join the links made here.
    dependentIndex = FindOrAddCallback(dependent);
    prerequisiteIndex = FindOrAddCallback(prerequisite);
    callbacks_[dependentIndex].prerequisites.insert(prerequisiteIndex);
    callbacks_[prerequisiteIndex].dependents.insert(dependentIndex);
}

void DataParmRegistry::SetDataParm(const std::string& name, std::unique_ptr<SRDataObject> value)
{
    UpdatePhaseGuard phase(updatePhase_, UpdatePhaseDataParmChange);

    const auto found = parms_.find(name);
    if (found == parms_.end())
    {
        throw FormatErrorText("No data-parameter named '%s' has been registered.", name.c_str());
    }
    if (value == nullptr)
    {
        throw FormatErrorText("NULL-valued data-parameter is not allowed (%s).", name.c_str());
    }
    DataParm* parm = found->second.get();
    if (skipUnchanged_ && parm->GetValue() != nullptr && *value == *parm->GetValue())
    {
        return;
    }

    std::unique_ptr<SRDataObject> released = parm->ReplaceValue(std::move(value));
    if (invoking_ && released != nullptr)
    {
        retiredValues_.push_back(std::move(released));
    }

    if (parm->GetCallback() != nullptr)
    {
        MarkPending(parm);
        MarkDependents(FindCallback(*parm->GetCallback()), changedOnly_);
    }
    else
    {
        // Nothing to wait for: the change is final at once.
        parm->Settle();
    }
    RunPendingCallbacks();
}

const SRDataObject* DataParmRegistry::GetDataParm(const std::string& name) const
{
    const auto found = parms_.find(name);
    if (found == parms_.end())
    {
        throw FormatErrorText("No parameter of name '%s' has been registered.", name.c_str());
    }
    return found->second->GetValue();
}

bool DataParmRegistry::HasDataParm(const std::string& name) const
{
    return parms_.count(name) != 0;
}

bool DataParmRegistry::IsDataParmPending(const std::string& name) const
{
    const auto found = parms_.find(name);
    if (found == parms_.end())
    {
        throw FormatErrorText("No parameter of name '%s' has been registered.", name.c_str());
    }
    return found->second->IsPending() || found->second->GetValue() == nullptr;
}

std::vector<std::string> DataParmRegistry::GetParameterNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, parm] : parms_)
    {
        if (name.find('$') == std::string::npos)
        {
            names.push_back(name);
        }
    }
    return names;
}

void DataParmRegistry::SetParmProperty(const std::string& parmName, const std::string& propertyName,
                                       std::unique_ptr<SRDataObject> value)
{
    if (value == nullptr)
    {
        throw FormatErrorText("NULL-valued parameter-property is not allowed (%s.%s).", parmName.c_str(),
                              propertyName.c_str());
    }
    if (value->GetType() != SRDataTypeString && value->GetType() != SRDataTypeDouble)
    {
        throw "Illegal data-type for parameter properies.";
    }
    if (value->GetDimensions().size() > 1)
    {
        throw "Dimension > 1 not allowed for parameter properies.";
    }
    properties_[propertyKey(parmName, propertyName)] = std::move(value);
}

bool DataParmRegistry::HasParmProperty(const std::string& parmName, const std::string& propertyName) const
{
    return properties_.count(propertyKey(parmName, propertyName)) != 0;
}

const SRDataObject* DataParmRegistry::GetParmProperty(const std::string& parmName,
                                                      const std::string& propertyName) const
{
    const std::string key = propertyKey(parmName, propertyName);
    const auto found = properties_.find(key);
    if (found == properties_.end())
    {
        throw FormatErrorText("No parameter-property of name '%s' has been registered.", key.c_str());
    }
    return found->second.get();
}

std::vector<std::string> DataParmRegistry::GetPendingNames() const
{
    std::vector<std::string> names;
    for (const DataParm* parm : pendingList_)
    {
        names.push_back(parm->GetName());
    }
    return names;
}

std::size_t DataParmRegistry::FindCallback(const DataParmFunctorBase& callback) const
{
    for (std::size_t i = 0; i < callbacks_.size(); ++i)
    {
        if (*callbacks_[i].callback == callback)
        {
            return i;
        }
    }
    return kNoCallback;
}

std::size_t DataParmRegistry::FindOrAddCallback(const DataParmFunctorBase& callback)
{
    const std::size_t index = FindCallback(callback);
    if (index != kNoCallback)
    {
        return index;
    }
    CallbackEntry entry;
    entry.callback = callback.Clone();
    callbacks_.push_back(std::move(entry));
    return callbacks_.size() - 1;
}

void DataParmRegistry::MarkPending(DataParm* parm)
{
    if (!parm->IsPending())
    {
        parm->SetPending(true);
        pendingList_.push_back(parm);
    }
}

void DataParmRegistry::MarkDependents(std::size_t callback, bool changedOnly)
{
    if (!changedOnly)
    {
        for (DataParm* parm : callbacks_[callback].parms)
        {
            MarkPending(parm);
        }
    }
    // Links are acyclic (LinkCallbacks refuses cycles), so this ends.
    for (const std::size_t dependent : callbacks_[callback].dependents)
    {
        MarkDependents(dependent, false);
    }
}

bool DataParmRegistry::CanRun(std::size_t callback) const
{
    const CallbackEntry& entry = callbacks_[callback];
    for (const DataParm* parm : entry.parms)
    {
        if (parm->GetValue() == nullptr)
        {
            return false;
        }
    }
    for (const std::size_t prerequisite : entry.prerequisites)
    {
        for (const DataParm* parm : callbacks_[prerequisite].parms)
        {
            if (parm->IsPending())
            {
                return false;
            }
        }
        if (!CanRun(prerequisite))
        {
            return false;
        }
    }
    return true;
}

bool DataParmRegistry::DependsOn(std::size_t callback, std::size_t prerequisite) const
{
    for (const std::size_t direct : callbacks_[callback].prerequisites)
    {
        if (direct == prerequisite || DependsOn(direct, prerequisite))
        {
            return true;
        }
    }
    return false;
}

void DataParmRegistry::RunPendingCallbacks()
{
    // A callback that sets parameters of its own block only stores and marks
    // them; the walk of the outermost set runs their callbacks afterwards.
    if (invoking_)
    {
        return;
    }
    for (;;)
    {
        DataParm* next = nullptr;
        const std::vector<DataParm*> snapshot = pendingList_;
        for (DataParm* parm : snapshot)
        {
            if (parm->IsPending() && CanRun(FindCallback(*parm->GetCallback())))
            {
                next = parm;
                break;
            }
        }
        if (next == nullptr)
        {
            return;
        }
        RunCallback(next);
    }
}

void DataParmRegistry::RunCallback(DataParm* parm)
{
    try
    {
        InvokingScope scope(invoking_);
        (*parm->GetCallback())(*parm, *parm->GetValue());
    }
    catch (...)
    {
        // Refused: the settled value comes back and the parameter stays
        // pending, so a later run delivers the restored value again.
        parm->RestorePrevious();
        retiredValues_.clear();
        throw;
    }
    RemoveFromPendingList(parm);
    parm->SetPending(false);
    parm->Settle();
    retiredValues_.clear();
}

void DataParmRegistry::RemoveFromPendingList(DataParm* parm)
{
    pendingList_.erase(std::remove(pendingList_.begin(), pendingList_.end(), parm), pendingList_.end());
}
