#pragma once

#include "PluginStateDocument.h"

#include <string>

// The message sink through which the plug-in DSP object reaches the editor and its format
// binding. Each format implements it once; the binding owns the sink and hands it to the DSP
// object, which never deletes it. Messages meant for the editor are dropped while no editor is
// open.
//
// Threads: called from whatever thread the DSP object runs the triggering operation on (host,
// editor or, in MivoHost, the processing thread); never from Process.
class ISRVPlugEditorMessage
{
public:
    // A text that contains "DSP2GUIString" goes to the editor's text handler, any other text to
    // the format binding's own (for example "UpdateParameterValues").
    virtual void SendText(const std::string& text) = 0;
    // The editor marks that value index for refresh; it reads the value back itself.
    virtual void ParameterChanged(int index, float normalised) = 0;
    // A spare notification forwarded to the editor; the plug-in core never sends it.
    virtual void Notify(int first, int second) = 0;
    // toBinding false: the editor receives the document and acts on its PluginInfo Action;
    // toBinding true: the format binding receives it.
    virtual void SendStateDocument(const PluginStateDocument& document, bool toBinding) = 0;

protected:
    // Not deleted through this interface: the binding that made the sink frees it.
    ~ISRVPlugEditorMessage() = default;
};
