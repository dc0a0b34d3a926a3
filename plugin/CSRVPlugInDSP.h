#pragma once

#include "CSRVPlugInInterface.h"
#include "HostTimeInfo.h"
#include "ISRVParamInfoInterface.h"
#include "ISRVPlugEditorMessage.h"
#include "PluginStateDocument.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The format-independent heart of a plug-in instance: owns the instance's DSP algorithm objects,
// routes parameter and preset numbers to them, holds the parameters as normalised values, the
// preset bookkeeping and the state document, answers the editor's text messages and reports to
// the editor and the format binding through the message sink. A product derives from it, adds its
// DSP algorithm objects and parameter info, and overrides part of it.
//
// Numbering: every object's parameters and presets get global numbers (parameterOffsets,
// presetOffsets, filled by SetUpDSPObjects). With one object under key 0, as in the product,
// global and local numbers coincide.
//
// Threads: Process runs on the audio thread; every other operation runs on the host's or the
// editor's threads (in MivoHost also its processing thread), which the callers keep from
// overlapping. The object takes no lock. Process allocates only when the block grows beyond the
// scratch buffers or after a channel change; every other operation may allocate and throw
// std::bad_alloc. Messages through the sink go out only while one is set.
//
// The PresetModified rule uses the system's 32-bit millisecond tick counter (win32::tickCountMs);
// its unsigned difference holds across one wrap.
class CSRVPlugInDSP : public CSRVPlugInInterface
{
public:
    using ValueMap = std::map<int, float>;

    // Number of input channels Process can copy into its scratch buffers, and so the largest
    // channel count SetChannels takes.
    static constexpr int kMaxChannels = 8;
    // A parameter change later than this after a preset load or state read marks the preset
    // modified; earlier ones are the host and the editor echoing the loaded values.
    static constexpr std::int32_t kPresetEchoWindowMs = 500;

    // Every field at its starting value: effect name "Sorvin Effect", two inputs and two outputs,
    // current preset "-", zoom 1, nothing loaded yet.
    CSRVPlugInDSP(bool userPresetsEnabled, bool secondFlag);
    // The DSP algorithm objects go with the base. The sink and the parameter info are not deleted.
    ~CSRVPlugInDSP() override;

    // ---- The operations in the order the bindings know them ----
    // (SaveUserPreset and DeleteUserPreset: CSRVPlugInInterface.)

    // Normalised value of the current object's descriptor with id index; 0 when it has none.
    float GetParameter(int index) override;
    // Applies global preset number through its owner and pushes the owner's values back through
    // SetParameterValue; then PresetModified false, the load stamped, the current preset name set
    // (kept when the current object has no such preset) and a "GUIWantsUpdate" document sent. A
    // number without owner (negative) applies nothing; the rest still runs.
    void LoadPreset(int number) override;
    // Does nothing.
    void ReservedSlot1() override;
    // The PresetModified rule (see the class comment), then changedCount = 0 when a list is given
    // (the base reports no changed index), the changed flag, and the current object's descriptor
    // with id index takes the normalised value unclamped (a NaN is ignored).
    void SetParameter(int index, float normalised, int* changedIndices, int* changedCount) override;
    // SetParameter with no list.
    void SetParameterValue(int index, float normalised) override;
    // Does nothing.
    void BeforeLoadPreset(int number) override;
    // Forwarded to every DSP algorithm object.
    virtual void SetSampleRate(double sampleRateHz);
    virtual void SetBlockSize(int blockSizeFrames);
    // kind true: the effect kind ("effect"); false: the effect name, written to the state document.
    virtual std::string GetName(bool kind);
    virtual int GetIntProperty();
    // Every DSP algorithm object's Suspend.
    virtual void Suspend();
    // Counts equal to the stored ones, or below 0 or above kMaxChannels: nothing. Otherwise the
    // counts are stored, every object told, and the scratch buffers remade at the next Process.
    // The per-channel value arrays hold kMaxChannels entries whatever the counts. Answers 0. May
    // run beside Process (the counts are atomic; each object hands its own state over).
    virtual int SetChannels(int inputChannels, int outputChannels);
    virtual int GetNumInputs();
    virtual int GetNumOutputs();
    // The current object's Flush.
    virtual void Flush();
    // One audio block. Nothing without a current object or for frames <= 0. Else changedCount = 0
    // (when given), the object's block size follows frames, the first GetNumInputs channels are
    // copied into scratch buffers, and the object processes the copies into outputs. inputs and
    // outputs hold at least GetNumInputs / the object's output count channel pointers of frames
    // samples. Allocates only when frames grows beyond the scratch buffers or after SetChannels;
    // when that allocation fails the block is skipped.
    virtual void Process(float** inputs, float** outputs, int frames, int* changedIndices, int* changedCount) noexcept;
    // Does nothing.
    virtual void ReservedSlot2();
    // GetParameter.
    virtual float GetParameterNormalised(int index);
    // The plain value of GetParameter(index) through the parameter info; 0 without one.
    virtual float GetParameterPlain(int index);
    // The same operation a second time in the table: GetParameter.
    virtual float GetParameterNormalisedAgain(int index);
    // Through the parameter info; 0 without one.
    virtual float PlainToNormalised(int index, float plain);
    virtual float NormalisedToPlain(int index, float normalised);
    // A data array of the product (radar histories, pass summaries) owned by the plug-in; here
    // count 0 and null.
    virtual const float* GetDataArray(int kind, int& count);
    // The array of GetDataArray copied into the caller's buffer as copyDataArrayInto
    // (DataArrayCopy.h) says; answers the count copied. Here through GetDataArray; an object whose
    // arrays are read on more than one thread copies under its own lock instead.
    virtual int CopyDataArray(int kind, std::vector<float>& buffer);
    // Answers 0; an editor controller's pass-through reaches it.
    virtual int ReservedQuery1(int first, int second, int third);
    // The value text of the owner's descriptor (routed by FindParameterOwner), with the current
    // value; empty when there is none.
    virtual std::string GetParameterText(int index, bool withName, bool withUnit);
    // The parameter info's parameter count (8 in the product) and first id (0 in the VST 2.4
    // build, 1 in the AAX build); 0 without parameter info.
    virtual int GetParameterCount();
    virtual int GetFirstParameterIndex();
    // Number of value indices (parameters and status values): sizes the bindings' changed-index
    // lists. Number of value slots: sizes their value arrays.
    virtual int GetNumValues() = 0;
    virtual int GetNumValueSlots() = 0;
    // Answers 0.
    virtual int ReservedQuery2();
    // An empty list; kind untouched.
    virtual void GetExtraValues(std::vector<int>& indices, int& kind);
    // A tempo different from the current object's: every object takes it and is marked changed.
    virtual void SetTempo(double beatsPerMinute);
    // Answers 0.
    virtual int ReservedQuery3();
    // Normalised values of every parameter with preset number (factory numbering) applied; the
    // owner keeps that preset applied. On the first call every object applies its preset 0 first
    // and the map of starting values is filled. Current preset name, PresetModified and the editor
    // are not touched.
    virtual ValueMap GetPresetValues(int number);
    // The current object's current preset as a global number (its store size when it has none).
    virtual int GetSelectedPresetNumber();
    // The owner of factory preset number and its local index (local 0 and the first object when
    // no object holds it).
    virtual CSRVDSPAlgInterface* FindPresetOwner(int number, int& local);
    // Only when values holds exactly GetParameterCount entries: SetParameterValue for each in
    // ascending index order.
    virtual void ApplyParameterMap(const ValueMap& values);
    // Numbers every object's presets anew and rebuilds the six preset lists.
    virtual void RebuildPresetLists();
    // The editor's messages: state request, zoom, preset selected, saved, saved as (each key
    // looked for on its own). Always answers the empty text.
    virtual std::string HandleEditorMessage(const std::string& text);
    // When tree has a Parameters branch, it becomes the held document and is read. Always answers
    // an empty tree.
    virtual PluginStateDocument ApplyParametersTree(const PluginStateDocument& tree);
    // The DSP object's own bytes (stored with every state), owned by it; here size 0 and null.
    virtual const unsigned char* GetDSPChunk(int& size);
    // Takes such bytes back; here does nothing.
    virtual void SetDSPChunk(const unsigned char* bytes, int size);
    // Keeps a whole copy.
    virtual void SetTimeInfo(const HostTimeInfo& info);
    // Stores playing; answers whether it differs from the stored value.
    virtual bool SetTransportPlaying(bool playing);
    virtual bool IsTransportPlaying();
    // Clears the held document and writes it afresh from the fields, with Action "PluginState".
    virtual void WriteStateDocument();
    // Reads the held document into the fields in six independent steps (DSP chunk; current preset
    // and PresetModified; zoom; parameters; "GUIWantsUpdate" to the editor; load stamp). A step
    // that meets a missing or malformed entry ends there; the next step runs. Parameters whose
    // Index is not a parameter id are skipped. The document's own values do not count as a
    // modification of its preset: PresetModified keeps the document's word.
    virtual void ReadStateDocument();
    // Dropped when the tree's PluginInfo Name is present and differs from GetName(false); else the
    // tree becomes the held document and is read.
    virtual void SetStateDocument(const PluginStateDocument& tree);
    // WriteStateDocument, then a copy of the held document.
    virtual void GetStateDocument(PluginStateDocument& tree);
    // Answers false and changes nothing; chunk code calls it after taking a document (reading
    // false) and after parsing one (reading true).
    virtual bool FilterStateDocument(PluginStateDocument& tree, bool reading);
    // The DSP algorithm object of a global parameter index and the local id there, or null.
    virtual CSRVDSPAlgInterface* FindParameterOwner(int index, int& local);
    // The object that holds global preset number and the local index, or null when number lies
    // below every object's first number.
    virtual CSRVDSPAlgInterface* FindPresetOwnerByOffset(int number, int& local);
    // How far object's parameters lie from the first object's in the global numbering.
    virtual int GetParameterOffset(CSRVDSPAlgInterface* object);

    // ---- Set-up and access ----

    // The first global parameter index lies indexBase + sharedParameterCount above the parameter
    // info's first id; the shared parameters belong to every object.
    void SetParameterIndexing(int indexBase, int sharedParameterCount);
    // Once, after the product has added its objects and parameter info: numbers every object's
    // parameters and presets, fills the lists, makes the object under key 0 current and applies
    // its preset 0.
    void SetUpDSPObjects();
    // The sink is not owned; null removes it.
    void SetEditorSink(ISRVPlugEditorMessage* sink) { editorSink = sink; }
    ISRVPlugEditorMessage* GetEditorSink() const { return editorSink; }
    // The product's parameter info, or null before the product sets it.
    ISRVParamInfoInterface* GetParamInfo() const { return paramInfo; }

    const std::string& GetCurrentPresetName() const { return currentPresetName; }
    bool IsPresetModified() const { return presetModified.load(); }
    bool IsStateLoaded() const { return stateLoaded; }
    bool HaveParametersChanged() const { return parametersChanged.load(); }
    float GetZoom() const { return zoom; }
    const HostTimeInfo& GetTimeInfo() const { return timeInfo; }

    const std::vector<std::string>& GetDSPObjectNames() const { return dspObjectNames; }
    const std::vector<int>& GetParameterOffsets() const { return parameterOffsets; }
    const std::vector<int>& GetPresetOffsets() const { return presetOffsets; }
    const std::vector<std::string>& GetFactoryPresetNames() const { return factoryPresetNames; }
    const std::vector<std::string>& GetFactoryPresetInfos() const { return factoryPresetInfos; }
    const std::vector<std::string>& GetFactoryPresetOwners() const { return factoryPresetOwners; }
    const std::vector<std::string>& GetUserPresetNames() const { return userPresetNames; }
    const std::vector<std::string>& GetUserPresetInfos() const { return userPresetInfos; }
    const std::vector<std::string>& GetUserPresetOwners() const { return userPresetOwners; }

protected:
    // While one lives, the values set are a stored state's own (readingStateParameters): they
    // modify no preset, as the state says itself whether its preset was modified.
    class StateValuesReading
    {
    public:
        explicit StateValuesReading(CSRVPlugInDSP& object) : flag(object.readingStateParameters) { flag = true; }
        ~StateValuesReading() { flag = false; }
        StateValuesReading(const StateValuesReading&) = delete;
        StateValuesReading& operator=(const StateValuesReading&) = delete;

    private:
        bool& flag;
    };

    // Writes the document, sets its Action and sends it to the editor; nothing without a sink.
    void SendStateToEditor(const std::string& action);
    // The PresetModified rule of SetParameter: only a parameter (an index with a descriptor) set to
    // another value than it has counts.
    void MarkPresetModifiedAfterEcho(int index, float normalised);
    // Appends the presets of object to the factory and user lists (counting presetCount).
    void AppendPresetLists(CSRVDSPAlgInterface& object);
    void ClearPresetLists();
    // Makes the eight scratch buffers frames samples long, zeroed; false (and nothing changed)
    // when the memory cannot be had.
    bool ResizeScratchBuffers(int frames) noexcept;

    // The reading steps of ReadStateDocument.
    void ReadDSPChunk();
    void ReadPresetState();
    void ReadZoom();
    void ReadParameters();

    ISRVParamInfoInterface* paramInfo = nullptr; // set by the product; not owned here
    // Set by every SetParameter, the real-time thread's status pushes among them; nothing clears it.
    std::atomic<bool> parametersChanged{true};
    PluginStateDocument stateDocument;      // the held state document
    bool stateLoaded = false;               // a preset load or state read has happened
    ISRVPlugEditorMessage* editorSink = nullptr; // handed over by the binding, not owned
    std::string effectName = "Sorvin Effect"; // GetName(false)
    std::string effectKind = "effect";      // GetName(true)
    std::int32_t intProperty;               // GetIntProperty; nothing asks for it
    // Channel counts. Atomic: a host may change them on its thread while Process reads them (MivoHost
    // starts a job beside its processing thread).
    std::atomic<std::int32_t> numInputs{2};
    std::atomic<std::int32_t> numOutputs{2};
    // Per-channel values handed to every Process, kMaxChannels zeroed entries each: they never move
    // or get rewritten by SetChannels, so a channel change cannot meet a running block inside them.
    std::array<float, kMaxChannels> inputValues{};
    std::array<float, kMaxChannels> outputValues{};
    std::int32_t indexBase = 0;             // SetParameterIndexing
    std::int32_t sharedParameterCount = 0;
    std::vector<int> parameterOffsets;      // first global parameter index of each object, key order
    std::vector<int> presetOffsets;         // first global preset number of each object, key order
    std::vector<std::string> dspObjectNames; // kind text of each object, key order
    std::vector<std::string> factoryPresetNames;  // every object's factory presets, key then index order
    std::vector<std::string> factoryPresetInfos;  // kind + " : " + name
    std::vector<std::string> factoryPresetOwners; // kind
    std::vector<std::string> userPresetNames;     // the same for user presets
    std::vector<std::string> userPresetInfos;
    std::vector<std::string> userPresetOwners;
    int presetCount = 0;                    // running count while the lists are built
    ValueMap presetValueMap;                // starting values of GetPresetValues
    bool presetValueMapFilled = false;
    bool transportPlaying = false;
    HostTimeInfo timeInfo;                  // the host's time record, not interpreted
    std::int32_t version = 0;               // PluginInfo Version; nothing changes it
    std::array<std::vector<float>, kMaxChannels> scratchBuffers; // copies of the input channels
    std::array<float*, kMaxChannels> scratchPointers{}; // the buffers' data, as Process hands them on
    std::atomic<std::int32_t> scratchLength{-1}; // frames the scratch buffers hold; -1: remake (set by SetChannels)
    std::string currentPresetName = "-";    // PluginInfo CurrentPreset
    std::atomic<bool> presetModified{false}; // PluginInfo PresetModified; read by any thread
    std::uint32_t loadStamp = 0;            // tick count (ms) of the last preset load or state read
    float zoom = 1.0f;                      // PluginInfo Zoom, the editor's zoom factor
    bool readingStateParameters = false;    // a document's own values are being applied
};
