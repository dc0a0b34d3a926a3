#pragma once

#include <string>

class AlgoBase;
class Glider;
class GliderRegistry;

// The gliders of one block, listed under their registration names.
//
// Placeholder: carries the owner block, the registry and the operations the
// block base calls; the list itself is filled in with the gliders.
class GliderTable
{
public:
    explicit GliderTable(AlgoBase* owner) : owner_(owner) {}
    GliderTable(const GliderTable&) = delete;
    GliderTable& operator=(const GliderTable&) = delete;

    AlgoBase* GetOwner() const { return owner_; }
    // The algorithm's registry (from the construction record), or null.
    void SetRegistry(GliderRegistry* registry) { registry_ = registry; }
    GliderRegistry* GetRegistry() const { return registry_; }

    // Enters glider under name (the name map keeps the first glider of a name).
    void Add(const std::string& name, Glider* glider);
    // Configures every glider again with its own kind, length and tolerance;
    // called after the owner block's sample rate changed.
    void ReconfigureAll();

private:
    GliderRegistry* registry_ = nullptr;
    AlgoBase* owner_;
};
