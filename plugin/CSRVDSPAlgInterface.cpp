/*
 * Implements the shared behaviour of DSP algorithm objects: an id-keyed descriptor map and an
 * index-keyed preset store, filled by TakeOverParameterTable and then read, applied or trimmed.
 * Loading by name or by index both go through ApplyPreset, which writes every descriptor's value
 * in ascending id order and records the current preset. DeletePreset renumbers the store so
 * indices stay dense, and AddPreset appends after the largest index. Two cursors walk the maps and
 * must be reset whenever a map is replaced. The channel, format and property setters only store
 * values, and Process forwards to ProcessBlock.
 */
#include "CSRVDSPAlgInterface.h"

#include "ParameterTable.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace
{
// The framework's identifier of a DSP algorithm object ('SRVA'); a product object sets its own.
constexpr std::int32_t kFrameworkIdentifier = 0x53525641;
} // namespace

// The initialisers follow the declaration order, and both maps are declared before the cursors. So
// begin() is taken on constructed, empty maps, and each Next call answers null until ResetCursors
// runs after the maps are filled.
CSRVDSPAlgInterface::CSRVDSPAlgInterface(double sampleRateHz, int blockSizeFrames)
    : identifier(kFrameworkIdentifier),
      blockSize(blockSizeFrames),
      sampleRate(sampleRateHz),
      parameterCursor(parameters.begin()),
      presetCursor(presets.begin())
{
}

CSRVDSPAlgInterface::~CSRVDSPAlgInterface() = default;

void CSRVDSPAlgInterface::LoadPresetByName(const std::string& name)
{
    ApplyPreset(FindPreset(name));
}

void CSRVDSPAlgInterface::LoadPresetByIndex(int index)
{
    ApplyPreset(GetPreset(index));
}

CSRVAudioPreset* CSRVDSPAlgInterface::GetPreset(int index)
{
    const auto found = presets.find(index);
    return found == presets.end() ? nullptr : found->second.get();
}

// A linear walk in ascending index order, so when names repeat the lowest index wins.
CSRVAudioPreset* CSRVDSPAlgInterface::FindPreset(const std::string& name)
{
    for (auto& [index, preset] : presets)
    {
        if (preset->name == name)
        {
            return preset.get();
        }
    }
    return nullptr;
}

void CSRVDSPAlgInterface::DeletePreset(const std::string& name)
{
    // The name is copied before anything is erased. The erased preset may be the current one, and
    // erase destroys its object, so the later comparison must not read through currentPreset.
    const std::string currentName = currentPreset != nullptr ? currentPreset->name : std::string();

    for (auto entry = presets.begin(); entry != presets.end(); ++entry)
    {
        if (entry->second->name == name)
        {
            // The current pointer is cleared before erase so it never points at a destroyed
            // preset. The name check below then picks index 0, or null when the store is empty.
            if (entry->second.get() == currentPreset)
            {
                currentPreset = nullptr;
            }
            presets.erase(entry);
            break;
        }
    }

    // Renumbering moves each owner into a new map in ascending old-index order. The order is kept
    // and the preset objects themselves do not move, so currentPreset stays valid. Example: 0 A, 1
    // B, 2 C with B deleted become 0 A, 1 C.
    PresetStore reindexed;
    int index = 0;
    for (auto& [oldIndex, preset] : presets)
    {
        reindexed.emplace(index++, std::move(preset));
    }
    presets = std::move(reindexed);
    // Assigning the new map invalidates every iterator into the old one, so the preset cursor is
    // restarted here.
    presetCursor = presets.begin();

    if (name == currentName)
    {
        currentPreset = GetPreset(0);
    }
}

int CSRVDSPAlgInterface::CountFactoryPresets()
{
    int count = 0;
    for (const auto& [index, preset] : presets)
    {
        // Counts every flagged preset wherever it sits in the store, not only a leading run.
        if (preset->isFactory != 0)
        {
            ++count;
        }
    }
    return count;
}

void CSRVDSPAlgInterface::SetParameter(int id, double normalised)
{
    // The NaN check comes first, so a NaN leaves the changed flag untouched as well.
    if (std::isnan(normalised))
    {
        return;
    }
    if (ParamDescriptor* descriptor = GetDescriptor(id))
    {
        descriptor->SetNormalisedValue(normalised);
    }
    changed = true;
}

int CSRVDSPAlgInterface::SetChannels(int inputChannelCount, int outputChannelCount)
{
    inputChannels = inputChannelCount;
    outputChannels = outputChannelCount;
    return 0;
}

int CSRVDSPAlgInterface::GetNumChannels()
{
    return outputChannels;
}

void CSRVDSPAlgInterface::Flush()
{
}

void CSRVDSPAlgInterface::Process(float** inputs, float** outputs, float* inputValueArray, float* outputValueArray,
                                  int frames, int* changedIndices, int* changedCount) noexcept
{
    ProcessBlock(inputs, outputs, inputValueArray, outputValueArray, frames, changedIndices, changedCount);
}

void CSRVDSPAlgInterface::ProcessBlock(float**, float**, float*, float*, int, int*, int*) noexcept
{
}

void CSRVDSPAlgInterface::SetSampleRate(double sampleRateHz)
{
    sampleRate = sampleRateHz;
    formatChanged = true;
}

void CSRVDSPAlgInterface::SetBlockSize(int blockSizeFrames)
{
    blockSize = blockSizeFrames;
    formatChanged = true;
}

void CSRVDSPAlgInterface::SetIntProperty(int value)
{
    intProperty = value;
}

void CSRVDSPAlgInterface::SetTempo(double beatsPerMinute)
{
    tempo = beatsPerMinute;
}

void CSRVDSPAlgInterface::SetFloatProperty(float value)
{
    floatProperty = value;
}

float CSRVDSPAlgInterface::GetFloatProperty()
{
    return floatProperty;
}

CSRVAudioPreset* CSRVDSPAlgInterface::AddPreset(std::unique_ptr<CSRVAudioPreset> preset)
{
    // Example: indices 0, 1, 2 give 3. After DeletePreset has renumbered, the next index equals
    // the preset count.
    const int index = presets.empty() ? 0 : std::prev(presets.end())->first + 1;
    // The raw pointer is taken before the move, because the moved-from unique_ptr is null
    // afterwards.
    CSRVAudioPreset* stored = preset.get();
    presets.emplace(index, std::move(preset));
    return stored;
}

ParamDescriptor* CSRVDSPAlgInterface::GetDescriptor(int id)
{
    const auto found = parameters.find(id);
    return found == parameters.end() ? nullptr : &found->second;
}

const ParamDescriptor* CSRVDSPAlgInterface::GetDescriptor(int id) const
{
    const auto found = parameters.find(id);
    return found == parameters.end() ? nullptr : &found->second;
}

void CSRVDSPAlgInterface::ResetCursors()
{
    parameterCursor = parameters.begin();
    presetCursor = presets.begin();
}

// Post-increment hands back the entry under the cursor and leaves the cursor on the next entry.
ParamDescriptor* CSRVDSPAlgInterface::NextParameter()
{
    if (parameterCursor == parameters.end())
    {
        return nullptr;
    }
    return &(parameterCursor++)->second;
}

CSRVAudioPreset* CSRVDSPAlgInterface::NextPreset()
{
    if (presetCursor == presets.end())
    {
        return nullptr;
    }
    return (presetCursor++)->second.get();
}

void CSRVDSPAlgInterface::TakeOverParameterTable(const ParameterTable& table)
{
    // std::map::emplace leaves an existing id untouched, so a descriptor already present keeps its
    // values and owner.
    for (const auto& [id, descriptor] : table.parameters)
    {
        parameters.emplace(id, ParamDescriptor::BindToOwner(descriptor, this));
    }
    PresetStore store;
    // Each factory preset is copy-constructed, so the store owns its presets apart from the table.
    for (const auto& [index, preset] : table.factoryPresets)
    {
        store.emplace(index, std::make_unique<CSRVAudioPreset>(*preset));
    }
    presets = std::move(store);
    // The assignment destroyed the old store's presets, so a pointer kept into it would dangle.
    currentPreset = nullptr;
    ResetCursors();
}

void CSRVDSPAlgInterface::ApplyPreset(CSRVAudioPreset* preset)
{
    // The size check makes application all or nothing. Example: a preset of 7 values against 8
    // descriptors changes nothing and keeps the current preset.
    if (preset == nullptr || preset->values.size() != parameters.size())
    {
        return;
    }
    // Values pair with descriptors by position in ascending id order, not by id. Example: for ids
    // 10, 12 and 15, the values at positions 0, 1 and 2 go to 10, 12 and 15.
    auto value = preset->values.begin();
    for (auto& [id, descriptor] : parameters)
    {
        // The plain value is clamped first and the normalised value is derived from the clamped
        // one, so the two stay consistent.
        descriptor.plainValue = descriptor.ClampPlainValue(*value++);
        descriptor.normalisedValue = descriptor.PlainToNormalised(descriptor.plainValue);
    }
    changed = true;
    currentPreset = preset;
}
