#include "SRBlockAdminBase.h"

#include "AlgoBase.h"

SRBlockAdminBase::SRBlockAdminBase() : blockList_(1, nullptr) {}

SRBlockAdminBase::~SRBlockAdminBase() = default;

bool SRBlockAdminBase::NameBlock(AlgoBase& block)
{
    std::string stem = block.GetBaseName();
    if (stem.empty())
    {
        const std::string classId = block.GetClassId() != nullptr ? block.GetClassId() : "";
        stem = classId.substr(0, classId.find(','));
    }
    if (stem.empty())
        return false;

    std::string candidate;
    for (int number = 1;; ++number)
    {
        candidate = stem + "_" + std::to_string(number);
        if (!IsNameTaken(candidate))
            break;
    }
    block.SetIdentifiers(candidate, stem);
    return true;
}

bool SRBlockAdminBase::IsNameTaken(const std::string& name) const
{
    const auto found = blockIndexByName_.find(name);
    return found != blockIndexByName_.end() && found->second != 0;
}
