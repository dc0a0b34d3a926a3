#pragma once

#include "ISRVPlugEditorMessage.h"

class CSRVGuiEditor;

// The message sink of an AAX effect: the plug-in DSP object's road to the editor that the effect
// attaches and detaches (CSRVAudioPlugInAAX::SetEditor). Owned by the product effect.
class ISRVAAXEditorSink : public ISRVPlugEditorMessage
{
public:
    // The open editor, or null while none is open. Host GUI thread.
    virtual void SetEditor(CSRVGuiEditor* editor) = 0;

protected:
    ~ISRVAAXEditorSink() = default;
};
