#pragma once

#include "DataParm.h"
#include "DataParmFunctorBase.h"
#include "SRDataObject.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The named data parameters of one block, their properties and the order in
// which their change callbacks run.
//
// Setting a parameter stores the value, updates its bindings and runs the
// callbacks the change concerns: a callback runs once every parameter bound
// to it has a value and none of its prerequisites is still waiting. A
// callback that throws an error text refuses the value: the previous value
// comes back, the parameter stays pending and the text reaches whoever set
// the parameter. Any other exception from a callback restores the value the
// same way and propagates unchanged.
//
// Failures are thrown as const char* texts (FormatErrorText.h).
//
// Not locked: all operations of one algorithm run on one thread at a time.
// Changes allocate and run callbacks, so they do not belong in the per-sample
// path; blocks read values through their bindings.
class DataParmRegistry
{
public:
    // context: passed on, not used. updatePhase: the algorithm's shared word
    // (UpdatePhase.h), or null.
    DataParmRegistry(void* context, std::int32_t* updatePhase);
    DataParmRegistry(const DataParmRegistry&) = delete;
    DataParmRegistry& operator=(const DataParmRegistry&) = delete;
    ~DataParmRegistry();

    // Takes ownership of parm and enters it under name. A name registered
    // before fails with "A data-parameter of name '%s' has already been registered."
    void RegisterDataParm(const std::string& name, std::unique_ptr<DataParm> parm);

    // Makes prerequisite a prerequisite of dependent: dependent does not run
    // while a change of prerequisite's parameters waits, and every change of a
    // parameter of prerequisite runs dependent again afterwards. Either
    // callback may still be unbound: the link holds for the parameters
    // registered with it later. A link that would close a cycle (a callback
    // linked to itself included) is refused with "Linking these callbacks would
    // create a cyclic dependency." and changes nothing. Linking twice changes nothing.
    void LinkCallbacks(const DataParmFunctorBase& dependent, const DataParmFunctorBase& prerequisite);

    // Takes ownership of value (must not be null) and runs the callbacks the
    // change concerns. Inside a callback of this registry it only stores and
    // marks: the callbacks run after the running one returns.
    // Unregistered: "No data-parameter named '%s' has been registered."
    void SetDataParm(const std::string& name, std::unique_ptr<SRDataObject> value);

    // The current value (owned by the registry; null before the first set).
    // Unregistered: "No parameter of name '%s' has been registered."
    const SRDataObject* GetDataParm(const std::string& name) const;
    bool HasDataParm(const std::string& name) const;
    // True while the parameter waits for its callback or has no value.
    // Unregistered: "No parameter of name '%s' has been registered."
    bool IsDataParmPending(const std::string& name) const;
    // Registered names without '$', in byte-wise order.
    std::vector<std::string> GetParameterNames() const;

    // Stores a property (a text or number value of at most one dimension).
    // The parameter need not be registered; no callback runs.
    void SetParmProperty(const std::string& parmName, const std::string& propertyName,
                         std::unique_ptr<SRDataObject> value);
    bool HasParmProperty(const std::string& parmName, const std::string& propertyName) const;
    // Missing: "No parameter-property of name '%s' has been registered." (%s: parm$property).
    const SRDataObject* GetParmProperty(const std::string& parmName, const std::string& propertyName) const;

    // Setting a value equal to the current one runs no callback. Off by default.
    void SetSkipUnchanged(bool skip) { skipUnchanged_ = skip; }
    // A change delivers only the changed parameter instead of every parameter
    // bound to the same callback (dependents are always marked in full). Off by default.
    void SetChangedOnly(bool changedOnly) { changedOnly_ = changedOnly; }

    // The waiting parameters in the order they were marked (for inspection).
    std::vector<std::string> GetPendingNames() const;

private:
    // One callback known to the registry, with the parameters bound to it and
    // its links, kept as indices into callbacks_.
    struct CallbackEntry
    {
        std::unique_ptr<DataParmFunctorBase> callback;
        std::set<DataParm*> parms; // ordered by record address
        std::set<std::size_t> prerequisites;
        std::set<std::size_t> dependents;
    };

    std::size_t FindCallback(const DataParmFunctorBase& callback) const; // npos when unknown
    std::size_t FindOrAddCallback(const DataParmFunctorBase& callback);   // adds a clone when unknown
    void MarkPending(DataParm* parm);
    void MarkDependents(std::size_t callback, bool changedOnly);
    bool CanRun(std::size_t callback) const;
    bool DependsOn(std::size_t callback, std::size_t prerequisite) const;
    void RunPendingCallbacks();
    void RunCallback(DataParm* parm);
    void RemoveFromPendingList(DataParm* parm);

    std::map<std::string, std::unique_ptr<DataParm>> parms_;
    std::map<std::string, std::unique_ptr<SRDataObject>> properties_; // key: parm$property
    std::vector<CallbackEntry> callbacks_;
    bool invoking_ = false; // a callback of this registry is running
    std::vector<DataParm*> pendingList_;
    // Values replaced while a callback runs; kept alive until it returns,
    // since the running callback may still read the one it was given.
    std::vector<std::unique_ptr<SRDataObject>> retiredValues_;
    [[maybe_unused]] void* context_; // the owner's, kept as given
    std::int32_t* updatePhase_;
    bool skipUnchanged_ = false;
    bool changedOnly_ = false;
};
