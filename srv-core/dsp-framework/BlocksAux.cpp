#include "BlocksAux.h"

#include "AlgoBase.h"
#include "FormatErrorText.h"

#include <stdexcept>

BlocksAux::BlocksAux(const std::vector<AlgoBase*>& blocks, const std::vector<std::int32_t>& executionSequence)
    : blocks_(&blocks), executionSequence_(&executionSequence)
{
}

std::vector<AlgoBase*> BlocksAux::SequenceBlocks() const
{
    std::vector<AlgoBase*> blocks;
    blocks.reserve(executionSequence_->size());
    for (const std::int32_t index : *executionSequence_)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= blocks_->size() || (*blocks_)[index] == nullptr)
        {
            throw std::out_of_range("invalid vector subscript");
        }
        blocks.push_back((*blocks_)[index]);
    }
    return blocks;
}

void BlocksAux::PrepareBlocks()
{
    if (executionSequence_->empty())
    {
        throw "A non-empty execution-sequence must first be set.";
    }
    for (AlgoBase* block : SequenceBlocks())
    {
        if (block->GetState() == BlockStatePrepared)
        {
            continue;
        }
        if (!block->IsInfrastructureReady())
        {
            throw FormatErrorText("Block %s's infrastructure is not ready (did you set the samplerate?)",
                                  block->GetInstanceName());
        }
        block->Prepare();
        block->SetState(BlockStatePrepared);
    }
}

void BlocksAux::ConfirmSampleRates()
{
    const std::vector<AlgoBase*> blocks = SequenceBlocks();
    for (const AlgoBase* block : blocks)
    {
        if (block->GetState() != BlockStatePrepared)
        {
            throw "One or more blocks are not ready to run (did you use the Prepare command?)";
        }
    }
    for (AlgoBase* block : blocks)
    {
        if (block->GetState() == BlockStateSampleRateConfirmed)
        {
            continue; // named twice in the sequence
        }
        if (block->GetState() != BlockStatePrepared)
        {
            throw "Please call Prepare before Start.";
        }
        if (block->IsDataParmPending(kSampleRateParmName))
        {
            throw FormatErrorText("The samplerate-callback of block %s has not yet executed; local fs = %.0f Hz",
                                  block->GetInstanceName(), block->GetSampleRate());
        }
        block->SetState(BlockStateSampleRateConfirmed);
    }
}

void BlocksAux::CheckBlocksReady(std::int32_t systemChunkSize)
{
    for (AlgoBase* block : SequenceBlocks())
    {
        if (block->GetState() == BlockStateReady)
        {
            continue;
        }
        if (const char* reason = block->GetNotReadyReason(); reason != nullptr)
        {
            throw FormatErrorText("Block %s is not ready because: %s", block->GetInstanceName(), reason);
        }
        if (systemChunkSize != 0 && systemChunkSize != block->GetChunkSize())
        {
            throw FormatErrorText("Chunk-size of block %s does not match system's chunk-size (%d)",
                                  block->GetInstanceName(), systemChunkSize);
        }
        block->SetState(BlockStateReady);
    }
}

void BlocksAux::StartBlocks()
{
    for (AlgoBase* block : SequenceBlocks())
    {
        if (block->GetState() == BlockStateStarted)
        {
            continue;
        }
        block->ClearOutputs();
        block->Start();
        block->SetState(BlockStateStarted);
    }
}

void BlocksAux::StopBlocks()
{
    for (AlgoBase* block : SequenceBlocks())
    {
        if (block->GetState() == BlockStateStarted)
        {
            block->Stop();
            block->SetState(BlockStateStopped);
        }
    }
}

void BlocksAux::SetSystemSampleRate(double sampleRateHz)
{
    if (!(sampleRateHz > 0.0))
    {
        throw "Invalid sample-rate.";
    }
    for (std::size_t index = 1; index < blocks_->size(); ++index)
    {
        AlgoBase* block = (*blocks_)[index];
        if (block != nullptr)
        {
            block->SetLocalSampleRate(block->GetExecutionRate() * sampleRateHz);
        }
    }
}
