#pragma once

#include "AudioEffectX.h"
#include "CSRVVST2EditorInterface.h"
#include "PluginStateDocument.h"
#include "VstSpeakerArrangement.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSRVPlugInDSP;
class ParamDescriptor;

// The framework's VST 2.4 effect: maps the host's operations onto a plug-in DSP object, keeps
// the VST program list (a name and the parameters' normalised values per program), the changed-
// index lists the DSP object fills, and the editor it owns. A product derives from it, makes its
// DSP object and hands it over with AttachDSPObject. Without a DSP object every operation that
// needs one does nothing, or answers 0, false or an empty text.
//
// Values from the host are normalised (0 to 1): a NaN is ignored, anything else is clamped
// before it reaches the DSP object or a program.
//
// Threads: processReplacing runs on the audio thread; everything else on the host's and the
// editor's threads. The current program is atomic (AudioEffect); the programs' values are written
// from both sides without a lock, as the DSP object's values are. processReplacing allocates
// nothing: it updates only values a program already holds (BuildProgramList gives every program a
// value for each parameter).
class CSRVAudioPlugInVST2 : public AudioEffectX
{
public:
    struct Program
    {
        std::string name;
        std::map<int, float> values; // parameter index to normalised value
    };
    using ProgramMap = std::map<int, Program>;

    // The SDK part as AudioEffect sets it up, with the given channel counts; no programs yet, both
    // changed-index lists sized for numParams, effFlagsProgramChunks clear; no DSP object, no
    // editor, no arrangement accepted.
    CSRVAudioPlugInVST2(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
                        VstInt32 numInputs, VstInt32 numOutputs);
    // Deletes the editor after removing it from the SDK part. The DSP object is not owned.
    ~CSRVAudioPlugInVST2() override;

    // ---- SDK operations ----

    void suspend() override;
    void setSampleRate(float sampleRateHz) override;
    void setBlockSize(VstInt32 blockSizeFrames) override;
    // Tempo and transport from the host's time record, the DSP object's block, then the values it
    // reports changed go into the current program (parameters only) and the editor marks them.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept override;
    // The value (NaN ignored, else clamped) goes into ProgramForChanges when index is a
    // parameter, then to the DSP object; the editor marks index, and every value the DSP object
    // reports changed with it is stored the same way and marked.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    // index >= numParams: setParameter only; else also audioMasterAutomate.
    void setParameterAutomated(VstInt32 index, float value) override;
    // 0 <= program < numPrograms: it becomes current and its stored values (0 where it holds
    // none) are set, numParams of them from the first parameter index. Others: nothing.
    void setProgram(VstInt32 program) override;
    void setProgramName(const std::string& name) override;
    std::string getProgramName() override;
    // The descriptor's unit (its only label), "n/a" without a descriptor, else empty.
    std::string getParameterLabel(VstInt32 index) override;
    // The value text without name and unit.
    std::string getParameterDisplay(VstInt32 index) override;
    // The descriptor's name, "n/a" without one.
    std::string getParameterName(VstInt32 index) override;
    // The state document as XML text (UTF-8, no terminating zero) in a buffer the effect keeps
    // until the next getChunk or its end. 0 without a DSP object or when writing fails.
    VstInt32 getChunk(void** data, bool isPreset) override;
    // Parses the XML state document and hands it to the DSP object; for a bank (isPreset false)
    // also stores its parameter values in program 0. Text that does not parse changes nothing.
    // Answers 0.
    VstInt32 setChunk(const void* data, VstInt32 byteSize, bool isPreset) override;
    // Range and steps of the parameter's descriptor (zeros without one): the float steps are the
    // plain step as a fraction of the range; step < 1: float steps only, else also the integer
    // range and step. IsSwitchParameter adds the switch flag. false without a DSP object.
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    // 0 <= index < numPrograms: that program's name, true; else false. category is not read.
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, std::string& name) override;
    // The larger channel count of the two must be 1 or 2: the DSP object takes it for input and
    // output and the arrangement counts as set; else false and nothing changes.
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    // false once an arrangement was set; else two stereo arrangements the effect owns.
    bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override;
    // The DSP object's transport state; both answer 0.
    VstInt32 startProcess() override;
    VstInt32 stopProcess() override;
    bool getEffectName(std::string& name) override;
    bool getVendorString(std::string& text) override;
    bool getProductString(std::string& text) override;
    VstPlugCategory getPlugCategory() override;

    // ---- Own operations ----

    // The host's tempo, when its time record has a valid one, to the DSP object.
    virtual void UpdateTempo();
    // The editor's preset choice: the DSP object loads preset number; every parameter's new
    // value goes into the current program (whose number stays) and the editor marks it.
    virtual void SelectProgram(int number);
    // Takes the DSP object's extra values: kind 1 stores the listed values in the current
    // program, kind 2 stores every parameter's and marks each, kind 3 stores the listed ones and
    // marks them.
    virtual void OnEditorReply();
    // Texts of the DSP object meant for the binding: "UpdateParameterValues" sends every
    // parameter's value to the host (setParameterAutomated). Others are ignored.
    virtual void OnPlugInText(const std::string& text);
    // State documents the DSP object sends to the binding; nothing uses them.
    virtual void OnBindingStateDocument(const PluginStateDocument& document);
    // One program per factory preset of the DSP object (its info text as name, its values),
    // keeping programs that exist; numPrograms follows. Then every DSP object's first preset is
    // loaded, the first object's last, so that the effect starts on the first ("Default").
    virtual void BuildProgramList();
    // A list parameter with exactly the two labels "On"/"on" and "Off"/"off", in either order.
    virtual bool IsSwitchParameter(int index);

    CSRVPlugInDSP* GetDSPObject() const { return dspObject; }
    CSRVVST2EditorInterface* GetOwnEditor() const { return ownEditor.get(); }
    const ProgramMap& GetPrograms() const { return programs; }

protected:
    // The DSP object (not owned; the product deletes it before this part goes). The changed-index
    // lists are remade for its value and value-slot counts when they differ from numParams.
    void AttachDSPObject(CSRVPlugInDSP* object);
    // The editor, owned, becomes the SDK's editor too (effFlagsHasEditor); null removes it.
    void SetOwnEditor(std::unique_ptr<CSRVVST2EditorInterface> editor);
    // Both lists zero-filled with the given sizes, counts 0.
    void MakeValueLists(int valueCount, int valueSlotCount);

    // Whether index is one of the numParams parameter indices of the DSP object.
    bool IsParameterIndex(int index);
    // value into program's values under index, when index is a parameter index.
    void StoreProgramValue(int program, int index, float value);
    // The editor marks index, when there is an editor.
    void MarkValueChanged(int index);
    // The descriptor of a parameter index, or null.
    const ParamDescriptor* FindDescriptor(int index);
    // The program that takes values changed by setParameter and processReplacing, or kNoProgram:
    // here the current one.
    virtual int ProgramForChanges();
    // processReplacing after the tempo: transport from the host's time record, the DSP object's
    // block, and the reported values stored (ProgramForChanges) and marked.
    void ProcessBlock(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept;

    static constexpr int kNoProgram = -1;

    CSRVPlugInDSP* dspObject = nullptr;                  // not owned
    std::unique_ptr<CSRVVST2EditorInterface> ownEditor;  // also the SDK's editor
    std::vector<int> paramChangedList;                   // filled by CSRVPlugInDSP::SetParameter
    int paramChangedCount = 0;
    std::vector<int> processChangedList;                 // filled by CSRVPlugInDSP::Process
    int processChangedCount = 0;
    ProgramMap programs;                                 // the VST program list
    bool arrangementSet = false;                         // an arrangement was accepted

    std::vector<char> chunk;                             // the buffer getChunk handed out last
    std::array<VstSpeakerArrangement, 2> arrangements{}; // input and output of getSpeakerArrangement
};
