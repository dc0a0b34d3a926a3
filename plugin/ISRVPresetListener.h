#pragma once

#include <string>

class CSRVAudioPreset;
class CSRVDSPAlgInterface;

// Told by the plug-in DSP object about user-preset changes while user presets are enabled. The
// product enables none and sets no listener; the framework keeps the hook for plug-ins that store
// user presets somewhere.
//
// Threads: called on the host's or the editor's thread that saves, deletes or sets up.
class ISRVPresetListener
{
public:
    // Holds its place; nothing calls it.
    virtual void ReservedSlot1() = 0;
    // object was set up with its first global parameter index firstParameterIndex; the listener
    // may move that index, and the DSP object numbers the object's parameters from the new value.
    virtual void DSPObjectRegistered(CSRVDSPAlgInterface* object, int& firstParameterIndex) = 0;
    // The first preset named name was deleted from object's store (if there was one).
    virtual void PresetDeleted(const std::string& name, CSRVDSPAlgInterface* object) = 0;
    // preset of object was added (overwrite false) or its values replaced (overwrite true).
    virtual void PresetSaved(CSRVAudioPreset* preset, CSRVDSPAlgInterface* object, bool overwrite) = 0;

protected:
    // Not deleted through this interface: whoever set the listener owns it.
    ~ISRVPresetListener() = default;
};
