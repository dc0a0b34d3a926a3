#include "AlgorithmBase.h"

#include "AlgoBase.h"
#include "FormatErrorText.h"
#include "SRAlgorithmManager.h"

#include <stdexcept>

AlgorithmBase::AlgorithmBase()
{
    constructionRecord_.updatePhase = GetUpdatePhaseWord();
    constructionRecord_.gliderRegistry = &gliderRegistry_;
}

AlgorithmBase::~AlgorithmBase() = default;

std::int32_t AlgorithmBase::AddBlock(AlgoBase* block)
{
    if (block == nullptr)
        throw "An AlgoBase pointer must be provided.";

    // Index 0 would make the block invisible to lookup by name, to GetBlocks
    // and to the sample-rate distribution; other negative indices have no place.
    const std::int32_t requestedIndex = block->GetExecutionIndex();
    if (requestedIndex == 0 || requestedIndex < -1)
        throw "A block can only be placed at execution index -1 (appended) or at 1 and above.";

    // Reserve before naming so that a failed allocation leaves block and list as they were.
    const std::size_t index = (requestedIndex == -1) ? blockList_.size() : static_cast<std::size_t>(requestedIndex);
    if (index >= blockList_.size())
        blockList_.reserve(index + 1);

    if (block->GetInstanceName()[0] == '\0')
        NameBlock(*block);

    if (index >= blockList_.size())
        blockList_.resize(index + 1, nullptr);
    blockList_[index] = block;
    block->SetExecutionIndex(static_cast<std::int32_t>(index));
    blockIndexByName_[block->GetInstanceName()] = static_cast<std::int32_t>(index);
    return static_cast<std::int32_t>(index);
}

std::int32_t AlgorithmBase::GetBlockIndex(const std::string& instanceName) const
{
    const auto found = blockIndexByName_.find(instanceName);
    if (found == blockIndexByName_.end() || found->second == 0)
        throw FormatErrorText("The specified block (%s) does not exist.", instanceName.c_str());
    return found->second;
}

AlgoBase* AlgorithmBase::GetBlockAt(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= blockList_.size())
        throw std::out_of_range("invalid vector subscript");
    return blockList_[static_cast<std::size_t>(index)];
}

std::vector<AlgoBase*> AlgorithmBase::GetBlocks() const
{
    std::vector<AlgoBase*> blocks;
    for (std::size_t index = 1; index < blockList_.size(); ++index)
    {
        if (blockList_[index] != nullptr)
            blocks.push_back(blockList_[index]);
    }
    return blocks;
}

void AlgorithmBase::SetManager(SRAlgorithmManager* manager)
{
    manager_ = manager;
    commandQueueFlag_ = manager != nullptr && manager->GetParameterUpdateStrategy() == 1;
}

void AlgorithmBase::SetActive(bool active)
{
    gliderRegistry_.SetEnabled(active && glidersAllowed_);
}

void AlgorithmBase::DrainCommandQueue()
{
    manager_->ProcessCommandQueue();
}
