#pragma once

#include "CSRVDSPAlgInterface.h"
#include "ISRVPresetListener.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The base of the plug-in DSP object: its DSP algorithm objects by key, the current one, and the
// user-preset switches. It declares the first nine operations of the plug-in DSP object; the
// user-preset operations live here because they need nothing beyond these fields.
//
// Not thread-safe: the host's and the editor's threads call it in turn. Operations that save
// presets allocate and may throw std::bad_alloc.
class CSRVPlugInInterface
{
public:
    using DSPObjectMap = std::map<int, std::unique_ptr<CSRVDSPAlgInterface>>;

    // userPresetsEnabled switches user presets on; secondFlag is kept and read by nothing.
    CSRVPlugInInterface(bool userPresetsEnabled, bool secondFlag);
    // Deletes every DSP algorithm object.
    virtual ~CSRVPlugInInterface();

    CSRVPlugInInterface(const CSRVPlugInInterface&) = delete;
    CSRVPlugInInterface& operator=(const CSRVPlugInInterface&) = delete;

    // Nothing happens unless there is a current DSP algorithm object, user presets are enabled and
    // a preset listener is set. overwrite false: a new user preset (name, CollectPlainValues) is
    // added to the current object's store. overwrite true: the preset named like the object's
    // current preset (not like name) takes the CollectPlainValues; when there is none, a new one
    // named name is added first. Then the listener hears PresetSaved(preset, object, overwrite).
    virtual void SaveUserPreset(const std::string& name, bool overwrite);
    // Only with user presets enabled and a listener: the current object deletes the first preset
    // named name, then the listener hears PresetDeleted(name, object).
    virtual void DeleteUserPreset(const std::string& name);
    // The normalised value at a value index.
    virtual float GetParameter(int index) = 0;
    // Loads the preset of a global preset number.
    virtual void LoadPreset(int number) = 0;
    // Holds its place.
    virtual void ReservedSlot1() = 0;
    // Sets a normalised value; changedIndices (may be null) receives the value indices that
    // changed as a consequence, changedCount (may be null) their number. Here: does nothing.
    virtual void SetParameter(int index, float normalised, int* changedIndices, int* changedCount);
    // SetParameter without a changed-index list.
    virtual void SetParameterValue(int index, float normalised) = 0;
    // Called before LoadPreset by a host's program selection. Here: does nothing.
    virtual void BeforeLoadPreset(int number);

    // The current object's plain values in ascending id order, list parameters rounded to whole
    // positions (add one half, truncate), as floats. Empty without a current object.
    std::vector<float> CollectPlainValues() const;

    CSRVDSPAlgInterface* GetCurrentDSP() const { return currentDSP; }
    int GetCurrentDSPKey() const { return currentDSPKey; }
    const DSPObjectMap& GetDSPObjects() const { return dspObjects; }
    // The listener is not owned; null removes it.
    void SetPresetListener(ISRVPresetListener* listener) { presetListener = listener; }
    bool AreUserPresetsEnabled() const { return userPresetsEnabled; }

protected:
    // Enters object under key, replacing (and deleting) any object there; answers it. When the
    // replaced object was the current one there is no current object afterwards.
    CSRVDSPAlgInterface* AddDSPObject(int key, std::unique_ptr<CSRVDSPAlgInterface> object);
    // The object under key becomes the current one (none when the key is empty).
    void SelectDSPObject(int key);
    // The object under key, or null.
    CSRVDSPAlgInterface* GetDSPObject(int key) const;

    CSRVDSPAlgInterface* currentDSP = nullptr; // into dspObjects, or null
    int currentDSPKey = 0;                     // key of currentDSP
    DSPObjectMap dspObjects;                   // every DSP algorithm object, owned, by key
    ISRVPresetListener* presetListener = nullptr; // not owned; none in the product
    bool userPresetsEnabled;                   // first constructor argument
    bool secondFlag;                           // second constructor argument; read by nothing
};
