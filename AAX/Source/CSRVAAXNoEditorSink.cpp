/*
 * Routes what the DSP object sends when no AAX editor exists: binding texts and documents go to
 * the effect, and the rest is swallowed.
 */
#include "CSRVAAXNoEditorSink.h"

#include "CSRVAudioPlugInAAX.h"

namespace
{
// The mark of every text meant for the editor.
constexpr char kEditorTextMark[] = "DSP2GUIString";
} // namespace

void CSRVAAXNoEditorSink::SendText(const std::string& text)
{
    // The mark may sit anywhere in the text, not only at its start.
    if (text.find(kEditorTextMark) == std::string::npos)
    {
        effect.OnPlugInText(text);
    }
}

void CSRVAAXNoEditorSink::ParameterChanged(int, float)
{
}

void CSRVAAXNoEditorSink::Notify(int, int)
{
}

void CSRVAAXNoEditorSink::SendStateDocument(const PluginStateDocument& document, bool toBinding)
{
    if (toBinding)
    {
        effect.OnStateDocument(document, true);
    }
}
