#pragma once

#include "AEffEditor.h"
#include "PluginStateDocument.h"

#include <string>

// The editor as the VST 2.4 effect reaches it: the SDK editor plus the four calls through which
// the plug-in DSP object's messages arrive (CSRVVST2PlugEditorMessage). Every call does nothing
// here; the product editor overrides them. An effect without an editor leaves effFlagsHasEditor
// clear, and effEditGetRect answers 0.
//
// Threads: markValueChanged may come from any thread (the audio thread among them) and must only
// set flags that the editor reads on its idle tick; the other calls come from the host's and the
// editor's threads, or MivoHost's processing thread for texts of a pass.
class CSRVVST2EditorInterface : public AEffEditor
{
public:
    using AEffEditor::AEffEditor;

    // Value index changed; the editor reads the value back itself.
    virtual void markValueChanged(int /*index*/) {}
    // A text that contains "DSP2GUIString", or a reply to the editor's own message.
    virtual void onPlugInText(const std::string& /*text*/) {}
    // A spare notification; nothing sends it.
    virtual void onPlugInNotify(int /*first*/, int /*second*/) {}
    // A state document meant for the editor (its PluginInfo Action says why).
    virtual void onStateDocument(const PluginStateDocument& /*document*/) {}
};
