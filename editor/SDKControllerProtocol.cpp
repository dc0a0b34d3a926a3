#include "SDKControllerProtocol.h"

#include "CSRVPlugInDSP.h"
#include "EditorMessageKeys.h"
#include "EditorMessageNumber.h"
#include "PresetListMessage.h"

#include <algorithm>

namespace Sorvin::controllerprotocol
{

using namespace editormessage;

std::string presetListReply(CSRVPlugInDSP& dsp, bool user)
{
    // The info text of a record is the kind of the object that owns the preset ("Mv6n"): the
    // owner list, not the info list of the DSP object, which holds "kind : name".
    return user ? PresetListMessage::build(kSetUserPresets, dsp.GetUserPresetNames(), dsp.GetUserPresetOwners())
                : PresetListMessage::build(kSetFactoryPresets, dsp.GetFactoryPresetNames(), dsp.GetFactoryPresetOwners());
}

std::string selectedPresetReply(CSRVPlugInDSP& dsp)
{
    return std::string(kSetSelectedPreset) + std::to_string(dsp.GetSelectedPresetNumber());
}

std::optional<std::int32_t> selectedPresetNumber(CSRVPlugInDSP& dsp, const std::string& text)
{
    const std::size_t at = text.find(kSetSelectedPreset);
    if (at == std::string::npos)
    {
        return std::nullopt;
    }
    const EditorMessageNumber number =
        EditorMessageNumber::readFrom(std::string_view(text).substr(at + kSetSelectedPreset.size()));
    if (number.status == EditorMessageNumber::Status::OutOfRange)
    {
        return std::nullopt;
    }
    const std::size_t presetCount = dsp.GetFactoryPresetNames().size() + dsp.GetUserPresetNames().size();
    if (number.value < 0 || static_cast<std::size_t>(number.value) >= presetCount)
    {
        return std::nullopt;
    }
    return number.value;
}

std::optional<std::string> parameterTextReply(CSRVPlugInDSP& dsp, const std::string& text)
{
    const EditorMessageNumber index = EditorMessageNumber::readAfterLeadingKey(text, kGetParameterText);
    const std::int32_t first = dsp.GetFirstParameterIndex();
    if (!index.isRead() || index.value < first || index.value - first >= dsp.GetParameterCount())
    {
        return std::nullopt;
    }
    return std::string(kSetParameterText) + dsp.GetParameterText(index.value, true, true);
}

std::optional<std::string> textAfterKey(const std::string& text, std::string_view key)
{
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
    {
        return std::nullopt;
    }
    return text.substr(at + key.size());
}

std::int32_t copyDataArray(CSRVPlugInDSP& dsp, std::int32_t kind, std::vector<float>& buffer)
{
    // Copied out under the DSP object's lock: the host reads the same summary on its own thread.
    return dsp.CopyDataArray(kind, buffer);
}

} // namespace Sorvin::controllerprotocol
