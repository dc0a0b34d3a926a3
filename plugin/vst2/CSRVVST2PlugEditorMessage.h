#pragma once

#include "ISRVPlugEditorMessage.h"

class CSRVAudioPlugInVST2;

// The message sink of the VST 2.4 binding: the plug-in DSP object's messages go to the effect's
// editor, or to the effect itself for the texts and documents meant for the binding. Messages for
// the editor are dropped while the effect has none.
//
// Threads: those of the DSP object's calls (ISRVPlugEditorMessage).
class CSRVVST2PlugEditorMessage : public ISRVPlugEditorMessage
{
public:
    // effect is not owned and outlives the sink.
    explicit CSRVVST2PlugEditorMessage(CSRVAudioPlugInVST2* effect) : effect(effect) {}
    virtual ~CSRVVST2PlugEditorMessage() = default;

    // "DSP2GUIString" texts to the editor's onPlugInText; every other text to the effect's
    // OnPlugInText.
    void SendText(const std::string& text) override;
    // The editor marks index.
    void ParameterChanged(int index, float normalised) override;
    // The editor's onPlugInNotify.
    void Notify(int first, int second) override;
    // toBinding: the effect's OnBindingStateDocument; else the editor's onStateDocument.
    void SendStateDocument(const PluginStateDocument& document, bool toBinding) override;

private:
    CSRVAudioPlugInVST2* effect; // not owned
};
