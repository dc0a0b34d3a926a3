#pragma once

#include "ISRVAAXEditorSink.h"

#include <array>
#include <atomic>
#include <string>
#include <thread>

class CSRVAudioPlugInAAX;

// The AAX effect's message sink: the plug-in DSP object's road to the editor while one is attached
// (CSRVAudioPlugInAAX::SetEditor), and to the effect for what is meant for the binding.
//
// The editor is called only on the thread that attached it (the host's GUI thread, where it is
// also detached and deleted). What other threads send for the editor (value marks from the host's
// parameter calls and the real-time thread, pass texts from the AudioSuite threads) only sets
// flags that the sink, and so the effect, owns; the editor's idle takes them (DeliverPending). A
// detach can therefore never leave another thread inside a deleted editor.
//
// - SendText: a text without "DSP2GUIString" goes to the effect's OnPlugInText. One with it goes
//   to the editor's onPlugInText on the GUI thread; from another thread "GAD", "GPD" and "DPN"
//   after it set the analysis-done, correction-done and preset-changed flags (the only editor
//   texts the plug-in sends from other threads) and anything else is dropped. Without an editor
//   it is dropped: a later editor asks for the state itself.
// - ParameterChanged: with an editor, the index is marked (at once on the GUI thread, else through
//   a flag); the value is not passed on. Indices outside 0 to kValueSlots - 1 are dropped.
// - Notify: the editor's onPlugInNotify on the GUI thread; dropped elsewhere (nothing sends it).
// - SendStateDocument: to the binding, the effect's OnStateDocument; for the editor, its
//   onStateDocument on the GUI thread, dropped elsewhere (the editor's own requests come on its
//   thread).
// Attaching an editor drops the flags left from before (the editor reads every value as it opens).
//
// Threads: SetEditor and DeliverPending on the host's GUI thread; the rest from any thread, the
// real-time thread among them (atomic operations only when not on the GUI thread).
class CSRVAAXPlugEditorMessage : public ISRVAAXEditorSink
{
public:
    // Value indices the sink keeps a flag for: those of the AAX editor (0 to 23).
    static constexpr int kValueSlots = 24;

    // effect is not owned and outlives the sink.
    explicit CSRVAAXPlugEditorMessage(CSRVAudioPlugInAAX& effect) : effect(effect) {}
    virtual ~CSRVAAXPlugEditorMessage() = default;

    void SendText(const std::string& text) override;
    void ParameterChanged(int index, float normalised) override;
    void Notify(int first, int second) override;
    void SendStateDocument(const PluginStateDocument& document, bool toBinding) override;
    void SetEditor(CSRVGuiEditor* attached) override;
    // Every flagged index to the editor's markValueChanged (ascending), then the flagged texts to
    // its onPlugInText ("DSP2GUIString" + "GAD", "GPD", "DPN"). Nothing without an editor.
    void DeliverPending() override;

    // The attached editor (GUI thread).
    CSRVGuiEditor* GetEditor() const noexcept { return editor; }

private:
    // Whether the caller runs on the thread that attached the editor, with an editor attached.
    bool onEditorThread() const noexcept;

    CSRVAudioPlugInAAX& effect;
    CSRVGuiEditor* editor = nullptr; // read and written on the GUI thread only
    std::atomic<bool> attached{false};
    std::atomic<std::thread::id> editorThread{};
    // A mark stores its index's flag (release), then anyValueChanged; DeliverPending exchanges
    // anyValueChanged before it scans and each flag as it reads it, so no mark is lost.
    std::atomic<bool> anyValueChanged{false};
    std::array<std::atomic<bool>, kValueSlots> valueChanged{};
    std::atomic<bool> analysisDone{false};
    std::atomic<bool> correctionDone{false};
    std::atomic<bool> presetChanged{false};
};
