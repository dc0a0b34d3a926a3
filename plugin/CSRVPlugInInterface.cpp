/*
 * Implements the base plug-in DSP object's keyed store of DSP algorithm objects and its
 * user-preset operations. AddDSPObject puts owned objects into the map, and SelectDSPObject makes
 * one of them current by key. The preset operations and CollectPlainValues work only on that
 * current object, and the preset operations report each change to the listener. SetParameter and
 * BeforeLoadPreset are empty defaults that derived classes may replace.
 */
#include "CSRVPlugInInterface.h"

#include <utility>

CSRVPlugInInterface::CSRVPlugInInterface(bool userPresetsEnabledFlag, bool secondFlagValue)
    : userPresetsEnabled(userPresetsEnabledFlag), secondFlag(secondFlagValue)
{
}

CSRVPlugInInterface::~CSRVPlugInInterface() = default;

void CSRVPlugInInterface::SaveUserPreset(const std::string& name, bool overwrite)
{
    if (currentDSP == nullptr || !userPresetsEnabled || presetListener == nullptr)
    {
        return;
    }

    CSRVAudioPreset* preset = nullptr;
    // The lookup uses the current preset's own name, so a store that no longer holds that name
    // falls through to adding a new preset under name.
    if (overwrite && currentDSP->GetCurrentPreset() != nullptr)
    {
        preset = currentDSP->FindPreset(currentDSP->GetCurrentPreset()->name);
    }
    if (preset == nullptr)
    {
        // The third argument is 0 here, where the factory presets pass 1.
        preset = currentDSP->AddPreset(std::make_unique<CSRVAudioPreset>(name, CollectPlainValues(), 0));
    }
    else
    {
        // The whole value vector is replaced and the preset keeps its name, so the listener sees
        // the same pointer with new values.
        preset->values = CollectPlainValues();
    }
    presetListener->PresetSaved(preset, currentDSP, overwrite);
}

void CSRVPlugInInterface::DeleteUserPreset(const std::string& name)
{
    if (currentDSP == nullptr || !userPresetsEnabled || presetListener == nullptr)
    {
        return;
    }
    currentDSP->DeletePreset(name);
    presetListener->PresetDeleted(name, currentDSP);
}

void CSRVPlugInInterface::SetParameter(int, float, int*, int*)
{
}

void CSRVPlugInInterface::BeforeLoadPreset(int)
{
}

std::vector<float> CSRVPlugInInterface::CollectPlainValues() const
{
    std::vector<float> values;
    if (currentDSP == nullptr)
    {
        return values;
    }
    // Reserving the parameter count means the push_back loop allocates at most once.
    values.reserve(currentDSP->GetParameters().size());
    for (const auto& [id, descriptor] : currentDSP->GetParameters())
    {
        values.push_back(static_cast<float>(descriptor.GetPlainValue()));
    }
    return values;
}

CSRVDSPAlgInterface* CSRVPlugInInterface::AddDSPObject(int key, std::unique_ptr<CSRVDSPAlgInterface> object)
{
    CSRVDSPAlgInterface* added = object.get();
    // operator[] makes an empty slot for a key not seen before, so adding and replacing share one
    // path.
    auto& slot = dspObjects[key];
    // Assigning to the slot deletes the old object, so a current pointer to it must be cleared
    // first or it would dangle; currentDSPKey is left as it was.
    if (slot.get() == currentDSP && currentDSP != nullptr)
    {
        currentDSP = nullptr;
    }
    slot = std::move(object);
    return added;
}

void CSRVPlugInInterface::SelectDSPObject(int key)
{
    currentDSPKey = key;
    // An unknown key still records the key but leaves no current object, which turns the preset
    // operations into no-ops.
    currentDSP = GetDSPObject(key);
}

CSRVDSPAlgInterface* CSRVPlugInInterface::GetDSPObject(int key) const
{
    const auto found = dspObjects.find(key);
    return found == dspObjects.end() ? nullptr : found->second.get();
}
