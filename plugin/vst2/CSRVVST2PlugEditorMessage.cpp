#include "CSRVVST2PlugEditorMessage.h"

#include "CSRVAudioPlugInVST2.h"

namespace
{
// Marks a text as meant for the editor.
constexpr char kEditorTextKey[] = "DSP2GUIString";
} // namespace

void CSRVVST2PlugEditorMessage::SendText(const std::string& text)
{
    if (text.find(kEditorTextKey) == std::string::npos)
    {
        effect->OnPlugInText(text);
    }
    else if (CSRVVST2EditorInterface* editor = effect->GetOwnEditor())
    {
        editor->onPlugInText(text);
    }
}

void CSRVVST2PlugEditorMessage::ParameterChanged(int index, float)
{
    if (CSRVVST2EditorInterface* editor = effect->GetOwnEditor())
    {
        editor->markValueChanged(index);
    }
}

void CSRVVST2PlugEditorMessage::Notify(int first, int second)
{
    if (CSRVVST2EditorInterface* editor = effect->GetOwnEditor())
    {
        editor->onPlugInNotify(first, second);
    }
}

void CSRVVST2PlugEditorMessage::SendStateDocument(const PluginStateDocument& document, bool toBinding)
{
    if (toBinding)
    {
        effect->OnBindingStateDocument(document);
    }
    else if (CSRVVST2EditorInterface* editor = effect->GetOwnEditor())
    {
        editor->onStateDocument(document);
    }
}
