#pragma once

#include "ISRVPlugEditorMessage.h"

class CSRVGuiEditor;

// The message sink of an AAX effect: the plug-in DSP object's road to the editor that the effect
// attaches and detaches (CSRVAudioPlugInAAX::SetEditor). Owned by the product effect.
//
// ParameterChanged is also called on the host's real-time thread, for the status values the DSP
// object lists while it processes a block (CSRVAudioPlugInAAX::ProcessBlock), and texts arrive on
// the AudioSuite threads. There the sink must only raise atomic flags that the editor's own thread
// picks up (DeliverPending): no call into the editor, no lock, no allocation.
class ISRVAAXEditorSink : public ISRVPlugEditorMessage
{
public:
    // The open editor, or null while none is open. Host GUI thread.
    virtual void SetEditor(CSRVGuiEditor* editor) = 0;
    // Hands what other threads left since the last call to the attached editor. The editor's
    // idle, on the host GUI thread.
    virtual void DeliverPending() = 0;

protected:
    ~ISRVAAXEditorSink() = default;
};
