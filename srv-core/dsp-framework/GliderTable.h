#pragma once

#include "Glider.h"

#include <map>
#include <string>

class AlgoBase;
class GliderRegistry;

// The gliders of one block, in registration order, and the first glider
// registered under each name.
//
// A member of every AlgoBase. The gliders stay owned by the block; the table
// only links them. Configuring thread only (block construction, parameter
// callbacks, sample-rate changes); the registry's mutex guards the gliders'
// coefficients against the processing thread.
class GliderTable
{
public:
    // owner: the block whose local sample rate the gliders use (may be null in tests).
    explicit GliderTable(AlgoBase* owner);
    // Gliders still in the table are detached from it (and from the active list).
    ~GliderTable();

    GliderTable(const GliderTable&) = delete;
    GliderTable& operator=(const GliderTable&) = delete;

    // The algorithm's registry (from the construction record); null means no gliding.
    void SetRegistry(GliderRegistry* registry) { registry_ = registry; }
    GliderRegistry* GetRegistry() const { return registry_; }
    AlgoBase* GetOwner() const { return owner_; }

    // Appends glider (not null) under name, taking it out of the table it was
    // in; the first glider added under a name becomes its entry. A glide in
    // progress leaves the old table's registry and goes on in this table's
    // (without a registry here, the glider takes its target at once).
    void Add(const std::string& name, Glider* glider);
    // The entry of name, or null.
    Glider* Find(const std::string& name) const;

    // Configures g with kind, length and tolerance and then, when g has a group
    // master, every glider of this table with the same master (g included).
    void ConfigureGroup(Glider& g, int kind, double lengthSeconds, double tolerance);
    // Configures every glider again with its own kind, length and tolerance:
    // after a change of the owner's sample rate.
    void ReconfigureAll();

    // Number of gliders in the table.
    int GetCount() const;

private:
    friend class Glider;

    // Takes g out of the list and of the name map; the caller holds the registry's mutex.
    void remove(Glider& g);

    GliderRegistry* registry_ = nullptr;
    Glider listHead_; // sentinel of the circular list of the table's gliders
    AlgoBase* owner_;
    std::map<std::string, Glider*> gliderByName_;
};
