#include "GliderTable.h"

#include "GliderRegistry.h"

GliderTable::GliderTable(AlgoBase* owner) : owner_(owner)
{
    listHead_.previousInTable_ = &listHead_;
    listHead_.nextInTable_ = &listHead_;
}

GliderTable::~GliderTable()
{
    auto lock = GliderRegistry::lockIfPresent(registry_);
    while (listHead_.nextInTable_ != &listHead_)
    {
        Glider& g = *listHead_.nextInTable_;
        if (registry_ != nullptr)
            registry_->unlink(g);
        remove(g);
        g.ownerTable_ = nullptr;
    }
}

void GliderTable::Add(const std::string& name, Glider* glider)
{
    Glider& g = *glider;
    GliderRegistry* oldRegistry = g.registry();
    auto oldLock = GliderRegistry::lockIfPresent(oldRegistry);
    auto lock = GliderRegistry::lockIfPresent(registry_);
    // A glide in progress moves with the glider into this table's registry;
    // left in the old registry's list it would be stepped and counted there.
    const bool glideMoves = g.active_ && oldRegistry != registry_;
    if (glideMoves)
        oldRegistry->unlink(g);
    // A glider registered again moves: linking it twice would break both lists.
    if (g.ownerTable_ != nullptr)
        g.ownerTable_->remove(g);
    g.name_ = name;
    g.ownerTable_ = this;
    g.previousInTable_ = listHead_.previousInTable_;
    g.nextInTable_ = &listHead_;
    listHead_.previousInTable_->nextInTable_ = &g;
    listHead_.previousInTable_ = &g;
    gliderByName_.emplace(name, &g);
    if (glideMoves)
    {
        if (registry_ != nullptr)
            registry_->link(g);
        else
            g.value_ = *g.writeTarget_; // nothing steps it here: the target takes effect at once
    }
}

Glider* GliderTable::Find(const std::string& name) const
{
    auto found = gliderByName_.find(name);
    return found != gliderByName_.end() ? found->second : nullptr;
}

void GliderTable::ConfigureGroup(Glider& g, int kind, double lengthSeconds, double tolerance)
{
    auto lock = GliderRegistry::lockIfPresent(registry_);
    g.Configure(kind, lengthSeconds, tolerance);
    Glider* master = g.groupMaster_;
    if (master == nullptr)
        return;
    for (Glider* member = listHead_.nextInTable_; member != &listHead_; member = member->nextInTable_)
    {
        if (member->groupMaster_ == master)
            member->Configure(kind, lengthSeconds, tolerance);
    }
}

void GliderTable::ReconfigureAll()
{
    auto lock = GliderRegistry::lockIfPresent(registry_);
    for (Glider* g = listHead_.nextInTable_; g != &listHead_; g = g->nextInTable_)
        g->Configure(g->kind_, g->lengthSeconds_, g->tolerance_);
}

int GliderTable::GetCount() const
{
    int count = 0;
    for (const Glider* g = listHead_.nextInTable_; g != &listHead_; g = g->nextInTable_)
        ++count;
    return count;
}

void GliderTable::remove(Glider& g)
{
    g.previousInTable_->nextInTable_ = g.nextInTable_;
    g.nextInTable_->previousInTable_ = g.previousInTable_;
    g.previousInTable_ = nullptr;
    g.nextInTable_ = nullptr;
    auto entry = gliderByName_.find(g.name_);
    if (entry != gliderByName_.end() && entry->second == &g)
        gliderByName_.erase(entry);
}
