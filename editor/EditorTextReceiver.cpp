/*
 * Sends each plug-in text to exactly one branch by substring test. A text that holds two keys acts
 * only on the branch tested first.
 */
#include "EditorTextReceiver.h"

#include "EditorMessageKeys.h"
#include "EditorMessageNumber.h"
#include "PresetListMessage.h"

namespace
{
bool contains(const std::string& text, std::string_view key)
{
    return text.find(key) != std::string::npos;
}
} // namespace

void EditorTextReceiver::receive(const std::string& text)
{
    using namespace editormessage;
    if (contains(text, kSetUserPresets))
    {
        // User numbers start at the current factory count, so the factory list has to arrive first
        // for the numbers to match the plug-in's. With 3 factory names, the first user preset gets
        // 3.
        userPresets = PresetListMessage::parseUserPresets(text, static_cast<std::int32_t>(factoryPresetNames.size()));
    }
    else if (contains(text, kEditorText))
    {
        // Release: whatever the plug-in finished before the text is there when the flag is taken.
        if (contains(text, kAnalysisDone))
        {
            analysisDone.store(true, std::memory_order_release);
        }
        else if (contains(text, kCorrectionDone))
        {
            correctionDone.store(true, std::memory_order_release);
        }
        else if (contains(text, kPresetChanged))
        {
            presetChanged.store(true, std::memory_order_release);
        }
    }
    else if (contains(text, kSetFactoryPresets))
    {
        factoryPresetNames = PresetListMessage::parseNames(text);
    }
    else if (const EditorMessageNumber number = EditorMessageNumber::readAfterLeadingKey(text, kSetSelectedPreset);
             number.isRead())
    {
        selectedPresetNumber = number.value;
    }
}
