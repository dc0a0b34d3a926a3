/*
 * Passes the effect unchanged to the product editor's VST 2.4 constructor, and the defaulted
 * destructor adds nothing to the base's teardown.
 */
#include "CSRVMivoGUIEditorVST.h"

CSRVMivoGUIEditorVST::CSRVMivoGUIEditorVST(CSRVAudioPlugInVST2* effect) : CSRVMivoGUIEditor(effect)
{
}

CSRVMivoGUIEditorVST::~CSRVMivoGUIEditorVST() = default;
