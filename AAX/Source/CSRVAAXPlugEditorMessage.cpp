/*
 * Routes the DSP object's messages: traffic for the binding goes straight to the effect. Traffic
 * for the editor is either handed over at once when the caller is the thread that attached it, or
 * parked in atomic flags that DeliverPending replays on that thread.
 */
#include "CSRVAAXPlugEditorMessage.h"

#include "CSRVAudioPlugInAAX.h"
#include "CSRVGuiEditor.h"
#include "EditorMessageKeys.h"

#include <string_view>

void CSRVAAXPlugEditorMessage::SendText(const std::string& text)
{
    using namespace editormessage;
    const std::size_t mark = text.find(kEditorText);
    if (mark == std::string::npos)
    {
        effect.OnPlugInText(text);
        return;
    }
    // Tested apart from onEditorThread, which does not check attachment, so a detached editor is
    // never reached.
    if (!attached.load(std::memory_order_acquire))
    {
        return;
    }
    if (onEditorThread())
    {
        editor->onPlugInText(text);
        return;
    }
    // Only the text after the mark is searched, and the first key found in this order wins: a code
    // holding both the analysis and the preset key sets analysisDone only.
    const std::string_view code = std::string_view(text).substr(mark + kEditorText.size());
    if (code.find(kAnalysisDone) != std::string_view::npos)
    {
        analysisDone.store(true, std::memory_order_release);
    }
    else if (code.find(kCorrectionDone) != std::string_view::npos)
    {
        correctionDone.store(true, std::memory_order_release);
    }
    else if (code.find(kPresetChanged) != std::string_view::npos)
    {
        presetChanged.store(true, std::memory_order_release);
    }
}

void CSRVAAXPlugEditorMessage::ParameterChanged(int index, float)
{
    if (index < 0 || index >= kValueSlots || !attached.load(std::memory_order_acquire))
    {
        return;
    }
    if (onEditorThread())
    {
        editor->markValueChanged(index);
        return;
    }
    // Repeated marks of one index before the next DeliverPending collapse into a single
    // markValueChanged.
    valueChanged[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
    anyValueChanged.store(true, std::memory_order_release);
}

void CSRVAAXPlugEditorMessage::Notify(int first, int second)
{
    // Off the editor thread a notify is not parked the way texts and values are, so it is lost.
    if (attached.load(std::memory_order_acquire) && onEditorThread())
    {
        editor->onPlugInNotify(first, second);
    }
}

void CSRVAAXPlugEditorMessage::SendStateDocument(const PluginStateDocument& document, bool toBinding)
{
    if (toBinding)
    {
        effect.OnStateDocument(document, true);
    }
    else if (attached.load(std::memory_order_acquire) && onEditorThread())
    {
        editor->onStateDocument(document);
    }
}

void CSRVAAXPlugEditorMessage::SetEditor(CSRVGuiEditor* newEditor)
{
    // Cleared first, so editor traffic from other threads is dropped while the pointer swap and
    // the reset below run. A null editor leaves it cleared.
    attached.store(false, std::memory_order_release);
    editor = newEditor;
    if (newEditor == nullptr)
    {
        return;
    }
    // Relaxed stores are enough here, because the final release store of attached publishes them.
    editorThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    anyValueChanged.store(false, std::memory_order_relaxed);
    for (std::atomic<bool>& flag : valueChanged)
    {
        flag.store(false, std::memory_order_relaxed);
    }
    analysisDone.store(false, std::memory_order_relaxed);
    correctionDone.store(false, std::memory_order_relaxed);
    presetChanged.store(false, std::memory_order_relaxed);
    attached.store(true, std::memory_order_release);
}

void CSRVAAXPlugEditorMessage::DeliverPending()
{
    // Tests the pointer rather than attached, since only this GUI thread writes it.
    if (editor == nullptr)
    {
        return;
    }
    if (anyValueChanged.exchange(false, std::memory_order_acq_rel))
    {
        for (int index = 0; index < kValueSlots; ++index)
        {
            if (valueChanged[static_cast<std::size_t>(index)].exchange(false, std::memory_order_acquire))
            {
                editor->markValueChanged(index);
            }
        }
    }
    using namespace editormessage;
    const std::pair<std::atomic<bool>*, std::string_view> texts[] = {
        {&analysisDone, kAnalysisDone}, {&correctionDone, kCorrectionDone}, {&presetChanged, kPresetChanged}};
    for (const auto& [flag, code] : texts)
    {
        if (flag->exchange(false, std::memory_order_acquire))
        {
            // Rebuilds the full editor text, mark plus code, in the same form SendText passes on
            // the GUI thread.
            editor->onPlugInText(std::string(kEditorText) + std::string(code));
        }
    }
}

bool CSRVAAXPlugEditorMessage::onEditorThread() const noexcept
{
    return editorThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
