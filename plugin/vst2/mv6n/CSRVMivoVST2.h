#pragma once

#include "CSRVAudioPlugInVST2.h"
#include "CSRVVST2PlugEditorMessage.h"
#include "MivoHostProtocol.h"

#include <memory>

class CSRVMivoPlugInDSP;
struct VstOfflineTask;

// The Mv6n effect: the framework effect over the product's plug-in DSP object, with six channels
// in and out (mono and stereo taken too), the product's editor, the maker's identity, and a state
// chunk of raw values (BinaryStateChunk.h) for bank and program requests alike.
//
// Programs: the factory presets. Only program 0 takes the values that change while it is current
// (from the host, the DSP object or its processing); a change the editor makes while another
// program is current first copies that program's values into program 0 and makes 0 current again.
//
// MivoHost runs its passes through a private command channel (offlinePrepare; codes, records and
// answers in MivoHostProtocol.h), handled by the nine command handlers below.
//
// Threads: as the framework effect. Commands come from MivoHost's GUI thread (0, 1, 2, 8), its
// watch-folder thread (0, 1, 2) and its processing thread (the rest); 0, 1 and 2 may meet
// processReplacing on the processing thread. The
// DSP object withdraws its processor and engines from the audio side before it replaces, resets or
// rebuilds them, so such a meeting is memory-safe; what it does to a pass being fed is the
// command's meaning (1 clears the results, 2 starts over).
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
    // The host command dispatcher: task (count is not read; MivoHost passes 0) carries a
    // HostCommand. Answers 0 without a task or for a code outside 0 to 9 (compared unsigned); 1 for
    // codes 1 to 5; the handler's answer for the others.
    VstInt32 offlinePrepare(VstOfflineTask* task, VstInt32 count) override;

    // The product keeps no extra values of the DSP object in its programs.
    void OnEditorReply() override {}

    CSRVMivoPlugInDSP& GetMivoDSP() const { return *dsp; }

    // ---- Host command handlers (offlinePrepare); codes 7 and 8 share one ----

    // Code 0: refused (false) above the effect's inputs or outputs without asking further; else
    // setSpeakerArrangement with channels for input and output, whose answer it passes on.
    virtual bool SetChannelCount(VstInt32 channels);
    // Code 1: both passes' results cleared, then the analysis status (value 16) set to status.
    virtual void ResetResults(float status);
    // Code 2: a new analysis pass over a programme of frames frames, then startProcess.
    virtual void StartAnalysis(VstInt32 frames);
    // Code 3: the analysis pass finished (its results fetched), then stopProcess.
    virtual void FinishAnalysis();
    // Code 4: the correction pass on the analysis's processor, then startProcess.
    virtual void StartCorrection();
    // Code 5: the correction pass finished, then stopProcess.
    virtual void FinishCorrection();
    // Code 6: the correction pass's summary (kLoudnessSummaryWordCount floats) into hostOwned.
    // false, nothing written, without a buffer, when no summary is available, or when returnValue
    // (capacity in floats) is below the summary's count.
    virtual bool CopyResultArray(VstOfflineTask& task);
    // Code 9: value = the latency in frames at the current rate. true.
    virtual bool GetLatency(VstOfflineTask& task);
    // Codes 7 (GetSettingsText) and 8 (GetSettingsTextWithChanges): the first min(length,
    // returnValue) bytes of the text into hostOwned, no terminating zero; returnValue = bytes
    // written. false, nothing written and returnValue kept, without a buffer or with a negative
    // capacity.
    virtual bool CopySettingsText(VstOfflineTask& task, HostCommand command);

protected:
    // Program 0 while it is current; no program otherwise.
    int ProgramForChanges() override;

private:
    std::unique_ptr<CSRVVST2PlugEditorMessage> editorMessage;
    std::unique_ptr<CSRVMivoPlugInDSP> dsp; // the framework's dspObject
};
