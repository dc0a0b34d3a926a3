#include "SRAlgorithmManager.h"

#include "AlgoBase.h"
#include "AlgorithmBase.h"
#include "AlgorithmFactory.h"
#include "BlocksAux.h"
#include "CommandItem.h"
#include "ModeTable.h"
#include "SRDataObject.h"
#include "SRRingBuffer.h"
#include "SRSocket.h"

#include <new>
#include <string>
#include <utility>

namespace
{
// Reads the one value that a mode entry stores as a value byte stream.
std::unique_ptr<SRDataObject> readModeValue(const unsigned char* stream, int streamBytes)
{
    SRDataQueue queue;
    queue.Write(stream, streamBytes);
    return queue.ReadDataObject();
}

} // namespace

SRAlgorithmManager::SRAlgorithmManager(std::unique_ptr<AlgorithmFactory> factory,
                                       std::unique_ptr<ModeTable> modeTable)
    : factory_(factory != nullptr ? std::move(factory) : std::make_unique<AlgorithmFactory>()),
      modeTable_(modeTable != nullptr ? std::move(modeTable) : std::make_unique<ModeTable>()),
      commandRing_(std::make_unique<SRRingBuffer>(kCommandRingEntries))
{
}

SRAlgorithmManager::~SRAlgorithmManager()
{
    blocksAux_.reset();
    algorithm_.reset();
    modeTable_.reset();
    factory_.reset();
    commandRing_.reset();
}

int SRAlgorithmManager::GetNumInputChannels()
{
    return algorithm_ != nullptr ? algorithm_->GetNumInputs() : -1;
}

int SRAlgorithmManager::GetNumOutputChannels()
{
    return algorithm_ != nullptr ? algorithm_->GetNumOutputs() : -1;
}

void SRAlgorithmManager::SetParameterUpdateStrategy(int strategy)
{
    strategy_ = strategy;
}

void SRAlgorithmManager::SetParameter(const std::string& blockName, const std::string& parameterName,
                                      SRDataObject* value)
{
    std::unique_ptr<SRDataObject> ownedValue(value);
    if (strategy_ == kStrategyUndefined)
        throw "ERROR: SRAlgorithmManager::SetParameter() called without defining ParameterUpdate Strategy.";
    if (algorithm_ == nullptr)
        throw "ERROR: SRAlgorithmManager::SetParameter() no active (sub)algorithm has been set!";

    if (strategy_ == kStrategyQueued && IsStreaming())
    {
        CommandItem item;
        item.command = kCommandUpdateParameter;
        item.name = kUpdateParameterCommandName;
        item.payload = std::make_unique<ParameterUpdateRecord>(blockName, parameterName, std::move(ownedValue));
        commandRing_->push_back(std::move(item));
        return;
    }
    SetParameterDirect(blockName, parameterName, ownedValue.release());
}

void SRAlgorithmManager::SetParameterDirect(const std::string& blockName, const std::string& parameterName,
                                            SRDataObject* value)
{
    ApplyParameter(blockName, parameterName, std::unique_ptr<SRDataObject>(value));
}

void SRAlgorithmManager::ApplyParameter(const std::string& blockName, const std::string& parameterName,
                                        std::unique_ptr<SRDataObject> value)
{
    if (m_bAlgoExchangeLock)
        throw "ERROR: SRAlgorithmManager::SetParameterDirect(): m_bAlgoExchangeLock enganged. Parameter changes "
              "not allowed.";
    AlgoBase* block =
        LookUpBlock(blockName, "ERROR: SRAlgorithmManager::SetParameterDirect(): Failed to get block instance.");
    block->SetDataParm(parameterName, std::move(value));
}

const SRDataObject* SRAlgorithmManager::GetParameter(const std::string& blockName, const std::string& parameterName)
{
    if (m_bAlgoExchangeLock)
        return nullptr;
    const AlgoBase* block =
        LookUpBlock(blockName, "ERROR: SRAlgorithmManager::GetParameter(): Failed to get block instance.");
    return block->GetDataParm(parameterName);
}

const SRDataObject* SRAlgorithmManager::GetParmProperty(const std::string& blockName,
                                                        const std::string& parameterName,
                                                        const std::string& propertyName)
{
    if (m_bAlgoExchangeLock)
        return nullptr;
    try
    {
        const AlgoBase* block =
            LookUpBlock(blockName, "ERROR: SRAlgorithmManager::GetParmProperty(): Failed to get block instance.");
        return block->GetParmProperty(parameterName, propertyName);
    }
    catch (...)
    {
        return nullptr;
    }
}

void SRAlgorithmManager::GetParameterNames(std::vector<std::pair<std::string, std::string>>& names)
{
    if (algorithm_ == nullptr)
        return;
    for (const AlgoBase* block : algorithm_->GetBlocks())
    {
        for (const std::string& parameterName : block->GetParameterNames())
            names.emplace_back(block->GetInstanceName(), parameterName);
    }
}

void SRAlgorithmManager::SetMode(const std::string& modeName)
{
    if (strategy_ == kStrategyUndefined)
        throw "ERROR: SRAlgorithmManager::SetMode() called without defining ParameterUpdate Strategy.";
    if (algorithm_ == nullptr)
        throw "ERROR: SRAlgorithmManager::SetMode() no active (sub)algorithm has been set!";

    if (strategy_ == kStrategyQueued && IsStreaming())
    {
        CommandItem item;
        item.command = kCommandSetMode;
        item.name = modeName;
        commandRing_->push_back(std::move(item));
        return;
    }
    SetModeDirect(modeName);
}

void SRAlgorithmManager::SetModeDirect(const std::string& modeName)
{
    if (m_bAlgoExchangeLock)
        throw "ERROR: SRAlgorithmManager::SetModeDirect() called while Algorithm is being changed";
    const ModeRecord& mode = modeTable_->Find(modeName);

    constexpr const char* kNoBlockText = "ERROR: SRAlgorithmManager::SetModeDirect() was unable to get a valid "
                                         "blockinstance to a given blockname stored with a parameter.";
    // Errors of an entry reach the caller unchanged: callers tell a block's
    // refusal code or the block lookup's text apart by comparing them.
    for (int i = 0; i < mode.settingCount; ++i)
    {
        const ModeSettingEntry& entry = mode.settings[i];
        std::unique_ptr<SRDataObject> value = readModeValue(entry.stream, entry.streamBytes);
        AlgoBase* block = LookUpBlock(entry.block, kNoBlockText);
        block->SetDataParm(entry.parameter, std::move(value));
    }
    for (int i = 0; i < mode.propertyCount; ++i)
    {
        const ModePropertyEntry& entry = mode.properties[i];
        std::unique_ptr<SRDataObject> value = readModeValue(entry.stream, entry.streamBytes);
        AlgoBase* block = LookUpBlock(entry.block, kNoBlockText);
        block->SetParmProperty(entry.parameter, entry.property, std::move(value));
    }
}

void SRAlgorithmManager::GetModeNames(std::vector<std::string>& names)
{
    modeTable_->ListNames(names);
}

void SRAlgorithmManager::SetTransmitterCallback(const std::string& blockName, TransmitterCallback callback,
                                                void* userData)
{
    if (algorithm_ == nullptr)
        throw "ERROR: SRAlgorithmManager::SetTransmitterCallback() no active (sub)algorithm has been set!";
    AlgoBase* block =
        LookUpBlock(blockName, "ERROR: SRAlgorithmManager::SetTransmitterCallback(): Failed to get block instance.");
    block->SetTransmitterCallback(callback, userData);
}

std::uint8_t* SRAlgorithmManager::SetTransmitterForwarding(const std::string& blockName,
                                                           const std::string& transmitterName, int flag)
{
    if (algorithm_ == nullptr)
        throw "ERROR: SRAlgorithmManager::SetTransmitterForwarding() no active (sub)algorithm has been set!";
    AlgoBase* block = LookUpBlock(
        blockName, "ERROR: SRAlgorithmManager::SetTransmitterForwarding(): Failed to get block instance.");
    return block->SetTransmitterForwarding(transmitterName, flag);
}

void SRAlgorithmManager::SetAlgorithm(const std::string& algorithmName)
{
    if (strategy_ == kStrategyUndefined)
        throw "ERROR: SRAlgorithmManager::SetAlgorithm() called without defining ParameterUpdate Strategy.";
    if (IsStreaming())
        throw "ERROR: SRAlgorithmManager::SetAlgorithm() called while Streaming. ->Not Allowed";
    SetAlgorithmDirect(algorithmName);
}

void SRAlgorithmManager::SetAlgorithmDirect(const std::string& algorithmName)
{
    m_bAlgoExchangeLock = true;
    if (IsStreaming())
    {
        // The algorithm that streams is about to go; nothing may claim it still runs.
        streaming_.store(false, std::memory_order_release);
        algorithm_->SetActive(false);
        blocksAux_->StopBlocks();
    }
    blocksAux_.reset();
    algorithm_.reset();

    std::unique_ptr<AlgorithmBase> algorithm = factory_->CreateAlgorithm(algorithmName);
    if (algorithm == nullptr)
        throw "ERROR: SRAlgorithmManager::SetAlgorithmDirect: No Algorithm could be set with the specific name!";
    algorithm_ = std::move(algorithm);
    if (strategy_ == kStrategyQueued)
        algorithm_->SetManager(this);

    try
    {
        blocksAux_ = std::make_unique<BlocksAux>(algorithm_->GetBlockList(), algorithm_->GetExecutionSequence());
    }
    catch (const std::bad_alloc&)
    {
        throw "ERROR: SRAlgorithmManager::SetAlgorithmDirect: BlocksAux class could be set instantiated!";
    }
    m_bAlgoExchangeLock = false;
}

void SRAlgorithmManager::GetAlgorithmNames(std::vector<std::string>& names)
{
    factory_->ListNames(names);
}

void SRAlgorithmManager::SetSampleRate(double sampleRateHz)
{
    // No usable algorithm: the rate has nowhere to go. The next algorithm's
    // blocks get theirs from a later call, and StartStreaming refuses blocks
    // that never got one.
    if (m_bAlgoExchangeLock)
        return;
    if (IsStreaming())
        throw "ERROR: SRAlgorithmManager::SetSampleRate: SetSamplerate called while streaming. Call StopStreaming() "
              "first. ";
    blocksAux_->SetSystemSampleRate(sampleRateHz);
}

void SRAlgorithmManager::StartStreaming()
{
    if (strategy_ == kStrategyUndefined)
        throw "ERROR: SRAlgorithmManager::StartStreaming() called without defining ParameterUpdate Strategy.";
    if (m_bAlgoExchangeLock)
        throw "ERROR: SRAlgorithmManager::StartStreaming() called while algorithm is exchanged";
    if (IsStreaming())
        throw "ERROR: SRAlgorithmManager::StartStreaming() called while already streaming. call StopStreaming() "
              "first!";
    if (algorithm_ == nullptr)
        throw "ERROR: SRAlgorithmManager::StartStreaming() no active (sub)algorithm has been set!";

    if (strategy_ == kStrategyQueued)
        ProcessCommandQueue();
    algorithm_->Reset();
    blocksAux_->PrepareBlocks();
    blocksAux_->ConfirmSampleRates();
    blocksAux_->CheckBlocksReady(0);
    blocksAux_->StartBlocks();
    algorithm_->SetActive(true);
    streaming_.store(true, std::memory_order_release);
}

void SRAlgorithmManager::StopStreaming()
{
    if (m_bAlgoExchangeLock)
        throw "ERROR: SRAlgorithmManager::StopStreaming() called while algorithm is exchanged. this is VERY unlikely "
              "to happen.";
    if (!IsStreaming())
        throw "ERROR: SRAlgorithmManager::StopStreaming() called while not streaming. call started streaming before?";

    streaming_.store(false, std::memory_order_release);
    algorithm_->SetActive(false);
    blocksAux_->StopBlocks();
}

int SRAlgorithmManager::ProcessDouble(const double* const* inputs, double* const* outputs, int frames)
{
    // The one test kept on this path: without an algorithm there is nothing to forward to.
    if (algorithm_ == nullptr)
        return kProcessWithoutAlgorithm;
    return algorithm_->RunDouble(inputs, outputs, frames);
}

int SRAlgorithmManager::ProcessFloat(const float* const* inputs, float* const* outputs, int frames)
{
    if (algorithm_ == nullptr)
        return kProcessWithoutAlgorithm;
    return algorithm_->RunFloat(inputs, outputs, frames);
}

void SRAlgorithmManager::ProcessCommandQueue()
{
    CommandItem item;
    while (commandRing_->pop_front(item))
    {
        if (item.command == kCommandSetMode)
        {
            SetModeDirect(item.name);
        }
        else if (item.command == kCommandUpdateParameter && item.payload != nullptr)
        {
            // Taken out of the item first, so the record is freed whether or not the change succeeds.
            const std::unique_ptr<ParameterUpdateRecord> record = std::move(item.payload);
            ApplyParameter(record->blockName, record->parameterName, std::move(record->value));
        }
        else
        {
            throw "ERROR: SRAlgorithmManager::ProcessCommandQueue(): unknown command while processing events!";
        }
    }
}

AlgoBase* SRAlgorithmManager::LookUpBlock(const std::string& blockName, const char* emptyEntryText) const
{
    AlgoBase* block = algorithm_->GetBlockAt(algorithm_->GetBlockIndex(blockName));
    if (block == nullptr)
        throw emptyEntryText;
    return block;
}
