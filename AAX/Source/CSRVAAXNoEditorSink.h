#pragma once

#include "ISRVAAXEditorSink.h"

#include <string>

class CSRVAudioPlugInAAX;

// The message sink of an AAX effect while this build has no AAX editor to show: what the DSP
// object sends for its binding reaches the effect, and what it sends for the editor is dropped,
// as the sink drops it while no editor is open. The editor handed in is kept and never called.
//
// Made and owned by the product effect, which outlives it. Threads: as ISRVAAXEditorSink says;
// ParameterChanged and Notify do nothing, so they are safe on the real-time thread.
class CSRVAAXNoEditorSink : public ISRVAAXEditorSink
{
public:
    explicit CSRVAAXNoEditorSink(CSRVAudioPlugInAAX& effect) : effect(effect) {}
    virtual ~CSRVAAXNoEditorSink() = default;

    // A text for the editor ("DSP2GUIString") is dropped; any other goes to the effect's
    // OnPlugInText.
    void SendText(const std::string& text) override;
    // Dropped.
    void ParameterChanged(int index, float normalised) override;
    void Notify(int first, int second) override;
    // A document for the binding goes to the effect's OnStateDocument; one for the editor is dropped.
    void SendStateDocument(const PluginStateDocument& document, bool toBinding) override;
    void SetEditor(CSRVGuiEditor* attached) override { editor = attached; }

    CSRVGuiEditor* GetEditor() const { return editor; }

private:
    CSRVAudioPlugInAAX& effect;
    CSRVGuiEditor* editor = nullptr;
};
