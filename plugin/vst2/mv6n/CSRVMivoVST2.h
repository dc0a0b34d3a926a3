#pragma once

#include "CSRVAudioPlugInVST2.h"
#include "CSRVVST2PlugEditorMessage.h"

#include <memory>

class CSRVMivoPlugInDSP;

// The Mv6n effect: the framework effect over the product's plug-in DSP object, with six channels
// in and out (mono and stereo taken too), the product's editor, the maker's identity, and a state
// chunk of raw values (BinaryStateChunk.h) for bank and program requests alike.
//
// Programs: the factory presets. Only program 0 takes the values that change while it is current
// (from the host, the DSP object or its processing); a change the editor makes while another
// program is current first copies that program's values into program 0 and makes 0 current again.
//
// Threads: as the framework effect. The host command channel of MivoHost (offlinePrepare) is not
// answered yet: it answers 0.
class CSRVMivoVST2 : public CSRVAudioPlugInVST2
{
public:
    // The version announced to hosts: 1.4.0.20, one byte each from the most significant.
    static constexpr VstInt32 kVendorVersion = 0x01040014;

    // Makes the product's DSP object (six channels) and editor. Throws what the DSP object's
    // construction throws.
    explicit CSRVMivoVST2(audioMasterCallback audioMaster);
    // The DSP object goes first, then the message sink, then the framework part with the editor.
    ~CSRVMivoVST2() override;

    // The framework's block without the host's tempo: MivoHost has no tempo to give.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept override;
    // A parameter change (index < numParams; NaN ignored) while another program than 0 is current
    // makes 0 current with that program's values, and asks the host to read names and values
    // anew; then the value goes to the DSP object and the host (audioMasterAutomate).
    void setParameterAutomated(VstInt32 index, float value) override;
    // BinaryStateChunk: the eight values, then the DSP object's two bytes. The buffer stays the
    // effect's until the next getChunk or its end. isPreset is not read.
    VstInt32 getChunk(void** data, bool isPreset) override;
    // Ignored when shorter than the eight values or when any of them is not finite; else each
    // value is set (clamped to 0..1), and the DSP object's bytes too when the chunk is exactly
    // values plus those bytes. Answers 0.
    VstInt32 setChunk(const void* data, VstInt32 byteSize, bool isPreset) override;
    // The larger channel count of the two must be 1, 2 or 6: the DSP object takes it for input
    // and output. Else false and nothing changes.
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    // Two 5.1 arrangements the effect owns, whatever was set.
    bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override;
    bool getVendorString(std::string& text) override;
    VstInt32 getVendorVersion() override { return kVendorVersion; }
    // 1 for PlugInIdentityCapability (MivoHost's check), 0 for every other text.
    VstInt32 canDo(const std::string& text) override;
    VstPlugCategory getPlugCategory() override { return kPlugCategAnalysis; }

    // The product keeps no extra values of the DSP object in its programs.
    void OnEditorReply() override {}

    CSRVMivoPlugInDSP& GetMivoDSP() const { return *dsp; }

protected:
    // Program 0 while it is current; no program otherwise.
    int ProgramForChanges() override;

private:
    std::unique_ptr<CSRVVST2PlugEditorMessage> editorMessage;
    std::unique_ptr<CSRVMivoPlugInDSP> dsp; // the framework's dspObject
};
