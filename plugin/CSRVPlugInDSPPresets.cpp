// The preset side of the plug-in DSP object: global preset numbers, loading, the preset lists and
// the set-up that numbers every DSP algorithm object's parameters and presets.
#include "CSRVPlugInDSP.h"

#include "TickCount.h"

namespace
{
constexpr char kInfoSeparator[] = " : ";
} // namespace

// Resolves the global number through presetOffsets, loads the owner's preset and copies each of
// its normalised values into the plug-in's parameters; the name is then looked up in the current
// object by the number exactly as it was given.
void CSRVPlugInDSP::LoadPreset(int number)
{
    int local = 0;
    // A number below every object's first preset has no owner: there is nothing to apply, but the
    // load still counts (the editor asked for it and expects its update).
    if (CSRVDSPAlgInterface* owner = FindPresetOwnerByOffset(number, local))
    {
        owner->LoadPresetByIndex(local);
        for (const auto& [id, descriptor] : owner->GetParameters())
        {
            SetParameterValue(id, static_cast<float>(descriptor.normalisedValue));
        }
    }
    presetModified = false;
    stateLoaded = true;
    if (currentDSP != nullptr)
    {
        if (const CSRVAudioPreset* preset = currentDSP->GetPreset(number))
        {
            currentPresetName = preset->name;
        }
    }
    loadStamp = win32::tickCountMs();
    // The editor is told about every load, including one that had no owner.
    SendStateToEditor(StateDocumentAction::kGUIWantsUpdate);
}

// Finds the current preset's place in the current object's preset map, then adds that object's
// first global number. For example, with offsets {0, 5}, key 1 and the current preset third in the
// map, the result is 2 + 5 = 7.
int CSRVPlugInDSP::GetSelectedPresetNumber()
{
    if (currentDSP == nullptr)
    {
        return 0;
    }
    int position = 0;
    for (const auto& [index, preset] : currentDSP->GetPresets())
    {
        if (preset.get() == currentDSP->GetCurrentPreset())
        {
            break;
        }
        // If no preset matches, position ends up equal to the object's preset count.
        ++position;
    }
    const auto key = static_cast<std::size_t>(currentDSPKey);
    // A key that is negative or has no recorded offset adds 0.
    const int offset = currentDSPKey >= 0 && key < presetOffsets.size() ? presetOffsets[key] : 0;
    return position + offset;
}

// Offsets rise in list order, so a backward scan finds the owner. With offsets {0, 5, 12}, number
// 7 gives position 1 and local 2. A negative number returns null.
CSRVDSPAlgInterface* CSRVPlugInDSP::FindPresetOwnerByOffset(int number, int& local)
{
    // The last object whose first number is not above number; its position is its key.
    for (std::size_t position = presetOffsets.size(); position-- > 0;)
    {
        if (presetOffsets[position] <= number)
        {
            local = number - presetOffsets[position];
            return GetDSPObject(static_cast<int>(position));
        }
    }
    return nullptr;
}

// Counts only factory presets, keeping a running total in dspObjects order. With factory counts 3
// and 4, number 5 falls to the second object with local 2.
CSRVDSPAlgInterface* CSRVPlugInDSP::FindPresetOwner(int number, int& local)
{
    long long totalBefore = 0;
    for (auto& [key, object] : dspObjects)
    {
        const long long total = totalBefore + object->CountFactoryPresets();
        if (total > number)
        {
            local = static_cast<int>(number - totalBefore);
            return object.get();
        }
        totalBefore = total;
    }
    local = 0;
    // A number past every factory preset falls back to the first object's preset 0.
    return dspObjects.empty() ? nullptr : dspObjects.begin()->second.get();
}

CSRVPlugInDSP::ValueMap CSRVPlugInDSP::GetPresetValues(int number)
{
    // The base map is built once: every object is set to preset 0 and all parameter values are
    // snapshotted.
    if (!presetValueMapFilled)
    {
        for (auto& [key, object] : dspObjects)
        {
            object->LoadPresetByIndex(0);
        }
        const int first = GetFirstParameterIndex();
        const int count = GetParameterCount();
        for (int index = first; index < first + count; ++index)
        {
            presetValueMap.emplace(index, GetParameter(index));
        }
        presetValueMapFilled = true;
    }

    // Each call starts from a copy of the cached base and overlays the owner's preset values,
    // shifted to the owner's parameter range.
    ValueMap values = presetValueMap;
    int local = 0;
    if (CSRVDSPAlgInterface* owner = FindPresetOwner(number, local))
    {
        owner->LoadPresetByIndex(local);
        const int offset = GetParameterOffset(owner);
        for (const auto& [id, descriptor] : owner->GetParameters())
        {
            values[offset + id] = static_cast<float>(descriptor.normalisedValue);
        }
    }
    return values;
}

void CSRVPlugInDSP::ClearPresetLists()
{
    factoryPresetNames.clear();
    factoryPresetInfos.clear();
    factoryPresetOwners.clear();
    userPresetNames.clear();
    userPresetInfos.clear();
    userPresetOwners.clear();
    presetOffsets.clear();
    presetCount = 0;
}

void CSRVPlugInDSP::AppendPresetLists(CSRVDSPAlgInterface& object)
{
    // The lists take an object's factory presets to be its lowest indices.
    const int factoryCount = object.CountFactoryPresets();
    const std::string& kind = object.GetKindText();
    for (const auto& [index, preset] : object.GetPresets())
    {
        // The factory/user split depends only on the index. presetCount counts both kinds, so
        // later offsets include user presets.
        const bool factory = index < factoryCount;
        (factory ? factoryPresetNames : userPresetNames).push_back(preset->name);
        (factory ? factoryPresetInfos : userPresetInfos).push_back(kind + kInfoSeparator + preset->name);
        (factory ? factoryPresetOwners : userPresetOwners).push_back(kind);
        ++presetCount;
    }
}

void CSRVPlugInDSP::RebuildPresetLists()
{
    ClearPresetLists();
    for (auto& [key, object] : dspObjects)
    {
        // Recorded before appending, so the offset is this object's first global preset number.
        presetOffsets.push_back(presetCount);
        AppendPresetLists(*object);
    }
}

void CSRVPlugInDSP::SetUpDSPObjects()
{
    dspObjectNames.clear();
    parameterOffsets.clear();
    ClearPresetLists();

    // Shared parameters are counted once, before any object, and each object then adds only its
    // own parameters. With first 0, indexBase 1 and 2 shared, the first object starts at 3. An
    // object with 10 parameters moves the next start to 11.
    int nextParameterIndex = GetFirstParameterIndex() + indexBase + sharedParameterCount;
    for (auto& [key, object] : dspObjects)
    {
        SelectDSPObject(key);
        if (userPresetsEnabled && presetListener != nullptr)
        {
            // The listener gets the object's start index before it is advanced.
            presetListener->DSPObjectRegistered(object.get(), nextParameterIndex);
        }
        parameterOffsets.push_back(nextParameterIndex);
        presetOffsets.push_back(presetCount);
        nextParameterIndex += object->GetParameterCount() - sharedParameterCount;
        dspObjectNames.push_back(object->GetKindText());
        AppendPresetLists(*object);
    }

    // Set-up ends with object 0 selected and its first preset loaded.
    SelectDSPObject(0);
    if (currentDSP != nullptr)
    {
        currentDSP->LoadPresetByIndex(0);
    }
}
