#pragma once

// The base the framework editor sits on in this build: the VST 2.4 effect's editor interface (on
// the kit's AEffGUIEditor) in the VST 2.4 build, the kit's generic PluginGUIEditor with the same
// four calls from the plug-in in the AAX build. MIVO_EDITOR_VST2 comes with the editor library.

#ifndef MIVO_EDITOR_VST2
#error "MIVO_EDITOR_VST2 must be defined (1 for the VST 2.4 build of the editor, 0 for the AAX build)"
#endif

#if MIVO_EDITOR_VST2

#include "CSRVVST2EditorInterface.h"

class AudioEffectX;

using CSRVGuiEditorBase = CSRVVST2EditorInterface;
// The effect the editor belongs to, as the editor's constructor takes it.
using CSRVGuiEditorEffect = AudioEffectX;

#else

#include "PluginGUIEditor.h"
#include "PluginStateDocument.h"

#include <string>

// The calls through which the plug-in's messages reach the editor (the format's message sink).
// Threads: as CSRVVST2EditorInterface says for the VST 2.4 build.
class CSRVGuiEditorBase : public mivokit::PluginGUIEditor
{
public:
    using mivokit::PluginGUIEditor::PluginGUIEditor;

    virtual void markValueChanged(int /*index*/) {}
    virtual void onPlugInText(const std::string& /*text*/) {}
    virtual void onPlugInNotify(int /*first*/, int /*second*/) {}
    virtual void onStateDocument(const PluginStateDocument& /*document*/) {}
};

// No effect object: the AAX editor is handed its controller.
using CSRVGuiEditorEffect = void;

#endif
