/*
 * Routes the plug-in DSP object's messages: texts and state documents go to the effect or to its
 * editor, and change marks and notifications go to the editor only.
 */
#include "CSRVVST2PlugEditorMessage.h"

#include "CSRVAudioPlugInVST2.h"
#include "EditorMessageKeys.h"

void CSRVVST2PlugEditorMessage::SendText(const std::string& text)
{
    // A text without the editor marker goes to the effect. A marked text goes to the editor, and
    // is dropped when the effect has no editor.
    if (text.find(editormessage::kEditorText) == std::string::npos)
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

// With toBinding clear and no editor, the document reaches nobody.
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
