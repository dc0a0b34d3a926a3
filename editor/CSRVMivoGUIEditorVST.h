#pragma once

#include "CSRVMivoGUIEditor.h"

class CSRVAudioPlugInVST2;

// The product editor in the VST 2.4 build, as the Mv6n effect makes it: over the VST 2.4
// controller of its effect. The effect calls createControlSet(0) once it has made the editor.
// GUI thread only.
class CSRVMivoGUIEditorVST : public CSRVMivoGUIEditor
{
public:
    // Registers with effect (not owned), which takes the editor with SetOwnEditor.
    explicit CSRVMivoGUIEditorVST(CSRVAudioPlugInVST2* effect);
    ~CSRVMivoGUIEditorVST() override;
};
