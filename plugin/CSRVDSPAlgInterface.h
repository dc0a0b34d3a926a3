#pragma once

#include "CSRVAudioPreset.h"
#include "ParamDescriptor.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct ParameterTable;

// The base of every DSP algorithm object: the part of a plug-in that owns a set of parameter
// descriptors and presets and processes audio. The plug-in DSP object keeps its DSP algorithm
// objects by key and forwards sample rate, block size, tempo, channel counts, normalised
// parameter values and audio blocks to them.
//
// Parameters: descriptors by id, each bound to this object (its changes set the changed flag).
// Presets: an indexed store, dense indices 0 to n-1, factory presets first; applying a preset sets
// all values or none.
//
// Threads: the base takes no lock. Process and ProcessBlock run on the audio thread and are
// noexcept and allocation-free; every other operation runs on the host's or the editor's threads,
// which the plug-in keeps from overlapping with each other. Operations that add presets or build
// the parameter map may throw std::bad_alloc.
class CSRVDSPAlgInterface
{
public:
    using PresetStore = std::map<int, std::unique_ptr<CSRVAudioPreset>>;

    // sampleRateHz and blockSizeFrames as given; every other field at its default.
    CSRVDSPAlgInterface(double sampleRateHz, int blockSizeFrames);
    // Deletes every descriptor and every preset.
    virtual ~CSRVDSPAlgInterface();

    CSRVDSPAlgInterface(const CSRVDSPAlgInterface&) = delete;
    CSRVDSPAlgInterface& operator=(const CSRVDSPAlgInterface&) = delete;

    // Apply the preset FindPreset(name) / GetPreset(index) finds. Nothing happens when there is
    // none or when its value count differs from the number of descriptors (the current preset
    // stays). Otherwise each descriptor in ascending id order takes the value at the same
    // position, clamped to minimum..maximum, as its plain value and the matching normalised value;
    // the changed flag is set and the preset becomes the current one.
    virtual void LoadPresetByName(const std::string& name);
    virtual void LoadPresetByIndex(int index);
    // The preset at index, or null.
    virtual CSRVAudioPreset* GetPreset(int index);
    // The first preset in index order whose name equals name byte for byte, or null.
    virtual CSRVAudioPreset* FindPreset(const std::string& name);
    // Removes the first preset in index order named name (factory presets too). When name equals
    // the current preset's name (whether or not one was removed) the preset at index 0 becomes
    // current. The remaining presets keep their order under indices 0 to n-1.
    virtual void DeletePreset(const std::string& name);
    // Number of presets whose isFactory is non-zero.
    virtual int CountFactoryPresets();

    // When a descriptor of id exists: its SetNormalisedValue(normalised) (not clamped; marks the
    // descriptor's owner changed). The changed flag is set in every case, also for an id without
    // descriptor. A NaN is ignored: nothing changes.
    virtual void SetParameter(int id, double normalised);

    // Stores both counts; answers 0.
    virtual int SetChannels(int inputChannels, int outputChannels);
    // The output channel count.
    virtual int GetNumChannels();
    // Does nothing.
    virtual void Flush();

    // One audio block: inputs and outputs are arrays of channel pointers, each frames samples
    // long; inputValues and outputValues are the plug-in DSP object's per-channel value arrays;
    // changedIndices (may be null) receives the value indices whose values changed, changedCount
    // (may be null) their number. The base forwards everything to ProcessBlock.
    virtual void Process(float** inputs, float** outputs, float* inputValues, float* outputValues, int frames,
                         int* changedIndices, int* changedCount) noexcept;
    // The base does nothing: the outputs stay as the caller left them.
    virtual void ProcessBlock(float** inputs, float** outputs, float* inputValues, float* outputValues, int frames,
                              int* changedIndices, int* changedCount) noexcept;

    // Prepares processing from the current parameters; rebuild asks for the processing state to be
    // made anew.
    virtual void Configure(bool rebuild) = 0;
    virtual void Suspend() = 0;
    virtual std::string GetGroupName() = 0;

    // Store the value; both set the format-changed flag.
    virtual void SetSampleRate(double sampleRateHz);
    virtual void SetBlockSize(int blockSizeFrames);
    virtual void SetIntProperty(int value);
    // Stores the tempo; sets neither flag (the plug-in DSP object marks the object itself).
    virtual void SetTempo(double beatsPerMinute);
    virtual void SetFloatProperty(float value);
    virtual float GetFloatProperty();

    // Stores preset under the largest index + 1 (0 for an empty store); returns it.
    CSRVAudioPreset* AddPreset(std::unique_ptr<CSRVAudioPreset> preset);
    // The descriptor of id, or null.
    ParamDescriptor* GetDescriptor(int id);
    const ParamDescriptor* GetDescriptor(int id) const;

    // The changed flag: set by SetParameter, by every change through a descriptor bound to this
    // object and by preset application; cleared by the object's own configuration.
    bool HasChanged() const { return changed; }
    void MarkChanged() { changed = true; }
    // Set by SetSampleRate and SetBlockSize until the object clears it.
    bool HasFormatChanged() const { return formatChanged; }

    double GetSampleRate() const { return sampleRate; }
    int GetBlockSize() const { return blockSize; }
    int GetIntProperty() const { return intProperty; }
    double GetTempo() const { return tempo; }
    const std::string& GetAlgName() const { return algName; }
    const std::string& GetKindText() const { return kindText; }
    int GetNumInputChannels() const { return inputChannels; }

    // The descriptors by ascending id, and the preset store by index.
    const std::map<int, ParamDescriptor>& GetParameters() const { return parameters; }
    int GetParameterCount() const { return static_cast<int>(parameters.size()); }
    const PresetStore& GetPresets() const { return presets; }
    int GetPresetCount() const { return static_cast<int>(presets.size()); }
    // The preset last applied, or null.
    CSRVAudioPreset* GetCurrentPreset() const { return currentPreset; }

    // Walks of the two maps for the plug-in DSP object: ResetCursors puts both cursors on their
    // first entries; each Next call answers the entry under its cursor and moves on, null after
    // the last entry.
    void ResetCursors();
    ParamDescriptor* NextParameter();
    CSRVAudioPreset* NextPreset();

protected:
    // Takes over a table: each of its descriptors, bound to this object, enters the parameter map
    // under its id unless the id is there already; copies of its factory presets replace the
    // preset store (the current preset becomes none). Resets the cursors.
    void TakeOverParameterTable(const ParameterTable& table);

    void ClearChanged() { changed = false; }
    void ClearFormatChanged() { formatChanged = false; }

    // Applies preset (may be null) as LoadPresetByIndex describes.
    void ApplyPreset(CSRVAudioPreset* preset);

    std::int32_t identifier;          // a 32-bit identifier; nothing reads it
    // Atomic: the audio thread reads both (the pass-rate check, the block-size follow) while a host
    // thread sets a new format.
    std::atomic<std::int32_t> blockSize; // frames per processing call
    std::atomic<double> sampleRate;      // Hz
    std::int32_t intProperty = 0;     // SetIntProperty
    double tempo = 120.0;             // beats per minute
    bool changed = false;             // see HasChanged
    // See HasFormatChanged; atomic because the audio thread reads it while a pass start clears it.
    std::atomic<bool> formatChanged{false};
    std::string algName = "Sorvin Audio Plug-In"; // long display name
    std::string kindText = "DSP";     // short kind text of the preset lists
    float floatProperty = 0.0f;       // SetFloatProperty / GetFloatProperty
    std::int32_t spareInteger = 0;    // not used by the base
    float* inputValues = nullptr;     // the plug-in DSP object's per-channel value arrays as last handed to Process
    float* outputValues = nullptr;
    std::map<int, ParamDescriptor> parameters; // by id, bound to this object
    PresetStore presets;              // by index, dense 0 to n-1
    CSRVAudioPreset* currentPreset = nullptr; // into presets, or null
    std::map<int, ParamDescriptor>::iterator parameterCursor; // next entry of NextParameter
    PresetStore::iterator presetCursor;                       // next entry of NextPreset
    std::int32_t inputChannels = 2;
    std::int32_t outputChannels = 2;
};
