#include "ModeTable.h"

void ModeTable::Add(const std::string& name, const ModeRecord* record)
{
    records_.insert_or_assign(name, record);
}

const ModeRecord& ModeTable::Find(const std::string& name) const
{
    const auto found = records_.find(name);
    if (found == records_.end() || found->second == nullptr)
        throw "DEFFB9A3";
    return *found->second;
}

void ModeTable::ListNames(std::vector<std::string>& names) const
{
    for (const auto& [name, record] : records_)
        names.push_back(name);
}
